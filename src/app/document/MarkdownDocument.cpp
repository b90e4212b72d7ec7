/*
 * Keeps one Markdown document's text in step with its file on disk, a recovery draft and the page
 * the editor shows. Opening goes through takeFile, which records the written text, the raw disk
 * bytes and the file's identity as the baseline for later checks. Edits arrive through textEdited,
 * which arms the autosave timer; when it is due, autosave writes in place for a file, or stores a
 * draft when there is no file or it was deleted. Before writing, autosave compares the identity on
 * disk with the baseline, so another program's change is settled by checkFileOnDisk first. The
 * file monitor also calls checkFileOnDisk, which reloads, asks the host, follows a rename or marks
 * the file missing.
 */
#include "document/MarkdownDocument.h"

#include "document/AutosaveTimer.h"
#include "document/DocumentError.h"
#include "document/DocumentFile.h"
#include "document/DocumentHost.h"
#include "document/DocumentRename.h"
#include "document/DraftStore.h"
#include "document/FileIdentity.h"
#include "document/FileMonitor.h"
#include "support/NotificationBus.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Process-wide flag behind the static previewAvailable and setPreviewAvailable, so one value is
// shared by every document.
bool previewIsAvailable = false;

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Turns a decode failure into a DocumentError of kind invalidText named after the file, so callers
// catch a single error type.
MarkdownFile decodeOrThrow(const QByteArray &bytes, const QString &path)
{
    try {
        return MarkdownFile::decode(bytes);
    } catch (const MarkdownFileError &error) {
        throw DocumentError(DocumentError::Kind::invalidText, fileNameOf(path), error.message());
    }
}

// Each new document gets a fresh random id and a UTC time; the id is also the key writeDraft saves
// under and discardDraft removes.
Page freshPage()
{
    return Page(QUuid::createUuid(), QDateTime::currentDateTimeUtc());
}

} // namespace

MarkdownDocument::MarkdownDocument(const DraftStore *drafts, QObject *parent)
    : QObject(parent)
    , m_drafts(drafts)
    , m_autosave(new AutosaveTimer(this))
    , m_monitor(new FileMonitor(this))
    , m_page(freshPage())
    , m_displayName(QStringLiteral("Untitled"))
{
    // When the timer is due, autosave runs; when the monitor reports a change, checkFileOnDisk
    // compares the disk with the last noted state.
    connect(m_autosave, &AutosaveTimer::due, this, &MarkdownDocument::autosave);
    connect(m_monitor, &FileMonitor::changed, this, &MarkdownDocument::checkFileOnDisk);
}

MarkdownDocument::~MarkdownDocument() = default;

void MarkdownDocument::setAutosaveDelays(int pauseMs, int longestMs)
{
    // The delays are given when a timer is built, so a new one replaces the old and has to be
    // connected again; any run the old timer had pending goes with it.
    delete m_autosave;
    m_autosave = new AutosaveTimer(this, pauseMs, longestMs);
    connect(m_autosave, &AutosaveTimer::due, this, &MarkdownDocument::autosave);
}

// ---- Reading

void MarkdownDocument::readFromFile(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Reading and decoding both happen before takeFile, so an error from either leaves every
    // member as it was.
    const QByteArray bytes = DocumentFile::read(absolute);
    takeFile(absolute, decodeOrThrow(bytes, absolute), bytes);
    // Opening sets the revert point, so isEdited is false until the next edit.
    m_revertText = m_file.source;
    Q_EMIT textReplaced();
    Q_EMIT stateChanged();
}

void MarkdownDocument::startFile(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A file that does not exist yet has no bytes; with an empty revert text, isEdited is false
    // for the empty start.
    takeFile(absolute, MarkdownFile {}, {});
    m_revertText.clear();
    Q_EMIT textReplaced();
    Q_EMIT stateChanged();
}

void MarkdownDocument::takeFile(const QString &path, const MarkdownFile &file, const QByteArray &bytes)
{
    // Resets everything tied to the disk: the text counts as written, the missing and differing
    // flags are cleared, and the identity now at the path becomes the baseline diskStateUnchanged
    // compares against. The revert point is left to callers.
    m_filePath = path;
    m_file = file;
    m_page.setText(file.source);
    m_writtenText = file.source;
    m_diskBytes = bytes;
    m_fileMissing = false;
    m_diskDiffers = false;
    noteDiskState();
    m_monitor->setPath(path);
}

void MarkdownDocument::restoreDraft(const Draft &draft)
{
    // The page takes the draft's id, so writeDraft and discardDraft address the draft that was
    // restored rather than a new one.
    m_page = Page(draft.id, QDateTime::currentDateTimeUtc());
    bool opened = false;
    if (!draft.filePath.isEmpty()) {
        try {
            // A successful read sets the revert point to the file's text, so the draft text set
            // below shows up as an edit of that file.
            readFromFile(draft.filePath);
            opened = true;
        } catch (const DocumentError &) {
            // The file is gone or unreadable: the text lives on as an untitled document.
        }
    }
    // A file that loaded names itself through displayName; otherwise the draft's name is used, or
    // Untitled when it had none.
    if (!opened)
        m_displayName = draft.displayName.isEmpty() ? QStringLiteral("Untitled") : draft.displayName;
    setText(draft.text);
    // The draft is this process's from now on, so no other launch takes it as well.
    m_hasDraft = true;
    // Setting m_draftText first lets hasUnwrittenChanges for an untitled document compare against
    // it; writeDraft then stores the draft again under this document's name and path, and a
    // failure there is ignored because the text is still in memory.
    m_draftText = draft.text;
    try {
        writeDraft();
    } catch (const DocumentError &) {
    }
    Q_EMIT textReplaced();
    Q_EMIT stateChanged();
    // For a file, draft text that differs from the file starts the timer so it reaches the file;
    // untitled text equal to the draft arms nothing.
    if (hasUnwrittenChanges())
        m_autosave->noteEdit();
}

// ---- Names and state

QString MarkdownDocument::displayName() const
{
    return hasFile() ? fileNameOf(m_filePath) : m_displayName;
}

void MarkdownDocument::setDisplayName(const QString &name)
{
    m_displayName = name;
    Q_EMIT stateChanged();
}

QString MarkdownDocument::headerName() const
{
    return hasFile() ? DocumentRename::baseNameOf(fileNameOf(m_filePath)) : m_displayName;
}

bool MarkdownDocument::hasUnwrittenChanges() const
{
    // For a file, a deleted file or one left holding another program's content counts as unwritten
    // even when the text matches m_writtenText.
    if (hasFile())
        return m_fileMissing || m_diskDiffers || m_file.source != m_writtenText;
    // Untitled text is unwritten when it differs from the last draft or, with no draft, whenever
    // it is not empty.
    return m_file.source != (m_hasDraft ? m_draftText : QString());
}

bool MarkdownDocument::needsSaving() const
{
    // Untitled text needs saving whenever it is not empty, even when a draft holds it, because a
    // draft is not a file.
    return hasFile() ? hasUnwrittenChanges() : !m_file.source.isEmpty();
}

void MarkdownDocument::setText(const QString &text)
{
    // Keeps the file's text and the page's text equal; nothing is emitted, so callers send
    // textReplaced or stateChanged as they need.
    m_file.source = text;
    m_page.setText(text);
}

// ---- Editing

void MarkdownDocument::textEdited(const QString &text)
{
    // Equal text returns early, so it neither arms the timer nor emits anything.
    if (text == m_file.source)
        return;
    // Both marks are taken before and compared after, so stateChanged fires only when the edited
    // mark or the unwritten mark flips, not on every keystroke.
    const bool wasEdited = isEdited();
    const bool hadUnwritten = hasUnwrittenChanges();
    setText(text);
    m_autosave->noteEdit();
    if (wasEdited != isEdited() || hadUnwritten != hasUnwrittenChanges())
        Q_EMIT stateChanged();
}

// ---- Saving

void MarkdownDocument::noteDiskState()
{
    // Baseline for diskStateUnchanged, retaken after every read, write and move.
    m_diskState = FileIdentity::of(m_filePath);
}

bool MarkdownDocument::diskStateUnchanged() const
{
    // A file not created yet is unchanged as long as nothing appears at its path.
    return FileIdentity::of(m_filePath) == m_diskState;
}

bool MarkdownDocument::followMovedFile()
{
    // Only a file with our file's identity is ours under a new name.
    const QString moved = m_diskState.findIn(QFileInfo(m_filePath).absolutePath());
    // The search covers only the folder the file was in; a match becomes the new path through
    // moveTo, which takes a new baseline.
    if (moved.isEmpty())
        return false;
    moveTo(moved);
    return true;
}

void MarkdownDocument::moveTo(const QString &path)
{
    const QString previous = m_filePath;
    // Used for renames here and by other programs: the monitor and baseline follow the new path
    // before the draft is rewritten, so the draft records that path. The text itself is not
    // written.
    m_filePath = path;
    m_monitor->setPath(path);
    noteDiskState();
    // The draft names the file its edits belong to.
    if (m_hasDraft) {
        try {
            writeDraft();
        } catch (const DocumentError &) {
        }
    }
    Q_EMIT fileMoved(path, previous);
    Q_EMIT stateChanged();
}

void MarkdownDocument::noteWritten(const QByteArray &bytes)
{
    // After a write, the written text, bytes and identity all describe the file; with the fresh
    // baseline, a change notice caused by this write finds the disk unchanged in checkFileOnDisk.
    m_writtenText = m_file.source;
    m_diskBytes = bytes;
    m_fileMissing = false;
    m_diskDiffers = false;
    noteDiskState();
    m_monitor->rearm();
}

void MarkdownDocument::writeFile()
{
    QByteArray bytes;
    try {
        // Encoding comes first, so text the file's encoding cannot hold throws unencodable before
        // anything on disk is touched.
        bytes = m_file.data();
    } catch (const MarkdownFileError &error) {
        throw DocumentError(DocumentError::Kind::unencodable, displayName(), error.message());
    }
    DocumentFile::write(m_filePath, bytes);
    // Runs only when the write returns, so a failed write keeps the old baseline and leaves the
    // changes unwritten.
    noteWritten(bytes);
}

void MarkdownDocument::writeDraft()
{
    // Without a draft store nothing is recorded and m_hasDraft stays as it was.
    if (!m_drafts)
        return;
    Draft draft;
    draft.id = m_page.id();
    draft.displayName = displayName();
    draft.filePath = m_filePath;
    draft.text = m_file.source;
    draft.savedAt = QDateTime::currentDateTimeUtc();
    m_drafts->save(draft);
    // These change only after save returns, so a throwing store leaves them describing the
    // previous draft.
    m_draftText = draft.text;
    m_hasDraft = true;
}

void MarkdownDocument::discardDraft()
{
    // The timer is cancelled first, so a pending autosave does not fire for edits whose draft is
    // being dropped.
    m_autosave->cancel();
    // The store is asked to remove only when this document wrote or restored a draft.
    if (m_drafts && m_hasDraft)
        m_drafts->remove(m_page.id());
    m_hasDraft = false;
    m_draftText.clear();
}

void MarkdownDocument::reportSaveFailure(const DocumentError &error)
{
    // Signalled once per run of failures; later attempts retry quietly until one succeeds, while
    // `saveError()` keeps the latest reason.
    const bool firstFailure = !m_saveError;
    m_saveError = error;
    Q_EMIT stateChanged();
    if (firstFailure)
        Q_EMIT saveFailed(error);
}

void MarkdownDocument::clearSaveFailure()
{
    // Emits only when a failure was showing, so successful autosaves stay quiet.
    if (!m_saveError)
        return;
    m_saveError.reset();
    Q_EMIT stateChanged();
}

bool MarkdownDocument::autosave()
{
    // While the host is asking about an outside change, nothing is written and false is returned,
    // so the file is not changed under the question.
    if (m_resolvingConflict)
        return false;
    // Any pending timer run is cancelled, so one burst of edits leads to one write.
    m_autosave->cancel();

    if (!hasFile() || m_fileMissing) {
        // Untitled text, and text whose file was deleted by someone else, wait in a draft: the
        // file is not recreated behind the user's back.
        if (!hasFile() && m_file.source.isEmpty()) {
            // Emptied untitled text leaves nothing to recover, so its draft is removed instead of
            // written.
            discardDraft();
            return true;
        }
        // The draft already holds exactly this text; nothing to write.
        if (m_hasDraft && m_draftText == m_file.source)
            return true;
        try {
            writeDraft();
            clearSaveFailure();
            return true;
        } catch (const DocumentError &error) {
            reportSaveFailure(error);
            return false;
        }
    }

    if (!hasUnwrittenChanges())
        return true;
    // Someone else wrote the file since we last looked: settle that before writing over it.
    if (!diskStateUnchanged()) {
        // If the user keeps their text, checkFileOnDisk calls autosave again, which writes it;
        // back here nothing is unwritten, so true is returned. A reload or deletion ends here as
        // well.
        checkFileOnDisk();
        if (m_resolvingConflict || !hasUnwrittenChanges() || m_fileMissing)
            return !hasUnwrittenChanges();
    }
    try {
        writeFile();
        // Once the file holds the text the draft is redundant; stateChanged is emitted regardless,
        // since the unwritten state has changed.
        discardDraft();
        m_saveError.reset();
        Q_EMIT stateChanged();
        return true;
    } catch (const DocumentError &error) {
        // When the file cannot be written the text still goes to a draft; true only if that draft
        // was stored, so the edits are at least in the draft.
        bool drafted = false;
        try {
            writeDraft();
            drafted = true;
        } catch (const DocumentError &) {
        }
        reportSaveFailure(error);
        return drafted;
    }
}

bool MarkdownDocument::finishEditing()
{
    // Without a host there is no in-place edit to commit, so editing counts as finished.
    return !m_host || m_host->finishEditingForSave();
}

bool MarkdownDocument::save()
{
    // A pending in-place edit has to reach the text before it is written; a refusal stops the
    // save.
    if (!finishEditing())
        return false;
    if (!hasFile())
        return saveAs();
    try {
        writeFile();
    } catch (const DocumentError &error) {
        try {
            writeDraft();
        } catch (const DocumentError &) {
        }
        // The error is presented directly and m_saveError is set without reportSaveFailure, so
        // saveFailed is not emitted as well.
        m_saveError = error;
        Q_EMIT stateChanged();
        if (m_host)
            m_host->presentError(error);
        return false;
    }
    m_autosave->cancel();
    m_saveError.reset();
    // An explicit save moves the revert point; autosave leaves it alone, so Revert To Saved goes
    // back past autosaved edits to this point.
    m_revertText = m_file.source;
    discardDraft();
    Q_EMIT stateChanged();
    return true;
}

bool MarkdownDocument::saveAs()
{
    // Save As needs a host to ask for a path.
    if (!m_host || !finishEditing())
        return false;
    const QString folder = hasFile() ? QFileInfo(m_filePath).absolutePath() : defaultFolder();
    // An existing file proposes its own path; untitled text proposes its name plus .md, e.g.
    // Untitled 2 in the Documents folder gives Documents/Untitled 2.md.
    const QString proposed = hasFile() ? m_filePath : folder + QLatin1Char('/') + m_displayName + ".md";
    const std::optional<QString> path = m_host->chooseSavePath(QStringLiteral("Save As"), proposed);
    if (!path)
        return false;
    try {
        saveTo(*path);
        return true;
    } catch (const DocumentError &error) {
        m_host->presentError(error);
        return false;
    }
}

void MarkdownDocument::saveTo(const QString &path)
{
    // Encodes, then writes, and only then switches the document to the new path, so a throw from
    // either step leaves it on its old file.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QByteArray bytes;
    try {
        bytes = m_file.data();
    } catch (const MarkdownFileError &error) {
        throw DocumentError(DocumentError::Kind::unencodable, fileNameOf(absolute), error.message());
    }
    DocumentFile::write(absolute, bytes);
    m_autosave->cancel();
    const QString previous = m_filePath;
    m_filePath = absolute;
    m_monitor->setPath(absolute);
    noteWritten(bytes);
    m_revertText = m_file.source;
    m_saveError.reset();
    discardDraft();
    // Saving over the current path announces no move.
    if (absolute != previous)
        Q_EMIT fileMoved(absolute, previous);
    Q_EMIT stateChanged();
}

void MarkdownDocument::revertToSaved()
{
    // Nothing to do when the text already equals the revert point.
    if (!isEdited())
        return;
    setText(m_revertText);
    Q_EMIT textReplaced();
    // The reverted text is written at once rather than after the usual pause.
    autosave();
    Q_EMIT stateChanged();
}

void MarkdownDocument::renameFile(const QString &name)
{
    const QString trimmed = DocumentRename::validatedName(name);
    // Compared with headerName, so entering the current base name changes nothing.
    if (trimmed == headerName())
        return;
    if (!hasFile()) {
        setDisplayName(trimmed);
        // The draft carries the name, so a recovered draft comes back under it.
        if (!m_file.source.isEmpty()) {
            try {
                writeDraft();
            } catch (const DocumentError &) {
            }
        }
        return;
    }
    // The new name stays in the file's folder; fileNameFor is given the old path along with the
    // new name.
    const QString destination = QFileInfo(m_filePath).absolutePath() + QLatin1Char('/')
        + DocumentRename::fileNameFor(m_filePath, trimmed);
    if (destination == m_filePath)
        return;
    // The move comes first; if it throws, moveTo is never reached and the document keeps its old
    // path.
    DocumentRename::moveWithoutReplacing(m_filePath, destination);
    moveTo(destination);
}

void MarkdownDocument::checkFileOnDisk()
{
    // No file to check, or a reload question is already open for this document.
    if (!hasFile() || m_resolvingConflict)
        return;
    // A missing file is always read again, since its reappearance is the change being looked for.
    if (!m_fileMissing && diskStateUnchanged())
        return;

    // Renamed by another program: follow it, and write to it under its new name.
    if (!m_fileMissing && !QFileInfo::exists(m_filePath) && followMovedFile())
        return;

    QByteArray bytes;
    try {
        bytes = DocumentFile::read(m_filePath);
    } catch (const DocumentError &error) {
        // Only the first notFound switches to missing mode: the baseline is cleared and the text
        // goes to a draft. Other read errors, and later notFound results, change nothing.
        if (error.kind() == DocumentError::Kind::notFound && !m_fileMissing) {
            m_fileMissing = true;
            m_diskState = {};
            autosave(); // into the draft
            Q_EMIT stateChanged();
        }
        return;
    }

    // Taken before m_fileMissing is cleared below, since a missing file alone counts as unwritten;
    // a pending edit in the editor counts too.
    const bool unwritten = hasUnwrittenChanges() || m_editorDraft;
    const bool wasMissing = m_fileMissing;
    m_fileMissing = false;
    // The new version becomes the baseline before anything is decided, so a later check does not
    // meet the same change again.
    noteDiskState();
    m_monitor->rearm();
    // The bytes are the ones last known and the file was not missing: nothing to take in.
    if (bytes == m_diskBytes && !wasMissing)
        return;

    std::optional<MarkdownFile> decoded;
    try {
        decoded = MarkdownFile::decode(bytes);
    } catch (const MarkdownFileError &) {
    }
    m_diskBytes = bytes;
    if (!decoded) {
        // Not text any more: keep what we have; the next save writes it back.
        m_diskDiffers = true;
        Q_EMIT stateChanged();
        return;
    }
    // The disk holds our text, though possibly in another encoding or mark; m_file takes the
    // decoded form so later saves use it, and nothing is left unwritten.
    if (decoded->source == m_file.source) {
        m_file = *decoded;
        m_writtenText = m_file.source;
        m_diskDiffers = false;
        discardDraft();
        Q_EMIT stateChanged();
        return;
    }

    // With nothing unwritten the disk version is taken without asking; otherwise the timer is
    // cancelled and autosave stays blocked while the host asks. With no host, our text is kept.
    bool reload = !unwritten;
    if (unwritten) {
        m_resolvingConflict = true;
        m_autosave->cancel();
        reload = m_host && m_host->askReloadAfterExternalChange(displayName());
        m_resolvingConflict = false;
    }
    if (reload) {
        // The disk text becomes the text, the written text and the revert point at once; the draft
        // and any failure go, since nothing is left unsaved.
        m_file = *decoded;
        m_page.setText(m_file.source);
        m_writtenText = m_file.source;
        m_revertText = m_file.source;
        m_diskDiffers = false;
        m_saveError.reset();
        discardDraft();
        Q_EMIT textReplaced();
        Q_EMIT stateChanged();
        return;
    }
    // Keep this version: it replaces the other program's on the next save, which is now.
    m_diskDiffers = true;
    // m_diskDiffers keeps hasUnwrittenChanges true even when the text equals m_writtenText, so
    // this autosave does write over the other version.
    autosave();
}

QString MarkdownDocument::defaultFolder()
{
    // A folder that does not exist would be taken by the file dialogs for a file name.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// ---- View state

bool MarkdownDocument::previewAvailable()
{
    return previewIsAvailable;
}

void MarkdownDocument::setPreviewAvailable(bool available)
{
    previewIsAvailable = available;
}

void MarkdownDocument::setViewMode(DocumentViewMode mode)
{
    if (mode == m_viewMode)
        return;
    // A pending in-place edit is committed first; a refusal keeps the old mode.
    if (!finishEditing())
        return;
    m_viewMode = mode;
    Q_EMIT viewStateChanged();
    // Leaving the preview-only mode puts focus back in the editor.
    if (mode != DocumentViewMode::preview)
        focusEditor();
}

void MarkdownDocument::setFocusMode(bool on)
{
    if (on == m_focusMode)
        return;
    m_focusMode = on;
    Q_EMIT viewStateChanged();
}

void MarkdownDocument::setEditorScrollFraction(double fraction)
{
    // Changes of 0.002 or less are ignored, e.g. 0.500 to 0.501, so small scroll movements emit
    // nothing.
    if (std::abs(fraction - m_editorScrollFraction) <= 0.002)
        return;
    m_editorScrollFraction = fraction;
    Q_EMIT viewStateChanged();
}

void MarkdownDocument::focusEditor()
{
    if (m_viewMode == DocumentViewMode::preview)
        return;
    // The page id goes along, so the message names this document's page.
    NotificationBus::shared().post(NotificationBus::focusEditor, QVariant::fromValue(m_page.id()));
}

void MarkdownDocument::jumpToHeading(int location, int length, const QString &slug)
{
    // In a mode that is neither edit nor preview, both branches run.
    if (m_viewMode != DocumentViewMode::preview) {
        NotificationBus::shared().post(NotificationBus::jumpToRange, {},
            {{QStringLiteral("pageID"), QVariant::fromValue(m_page.id())},
                {QStringLiteral("range"), QVariantList {location, length}}});
    }
    if (m_viewMode != DocumentViewMode::edit) {
        m_pendingPreviewSlug = slug;
        // Bumped on every call, so jumping to the same slug twice still shows as a new request.
        ++m_pendingPreviewJumpToken;
        Q_EMIT viewStateChanged();
    }
}

void MarkdownDocument::toggleMarkdownSource()
{
    if (!finishEditing())
        return;
    // From the preview-only mode the switch to edit also focuses the editor; focusEditor below
    // runs in every case.
    m_showsRawMarkdown = !m_showsRawMarkdown;
    Q_EMIT viewStateChanged();
    if (m_viewMode == DocumentViewMode::preview)
        setViewMode(DocumentViewMode::edit);
    focusEditor();
}

void MarkdownDocument::allowLocalImages()
{
    // Needs a host with no sheet open, and a file whose folder is proposed as the starting point.
    if (!m_host || m_host->hasSheet() || !hasFile())
        return;
    const std::optional<QString> folder = m_host->chooseFolder(QStringLiteral("Allow"),
        QStringLiteral("Choose the folder containing this document’s Markdown images."),
        QFileInfo(m_filePath).absolutePath());
    if (!folder)
        return;
    // The chosen folder is resolved to its canonical path; the new access replaces any earlier
    // one.
    m_imageAccess
        = std::make_shared<ScopedImageAccess>(QUrl::fromLocalFile(QFileInfo(*folder).canonicalFilePath()));
    Q_EMIT viewStateChanged();
    focusEditor();
}
