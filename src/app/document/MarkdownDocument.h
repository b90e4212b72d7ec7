#pragma once

#include "MarkdownFile.h"
#include "Page.h"
#include "ScopedImageAccess.h"
#include "document/DocumentError.h"
#include "document/DocumentViewMode.h"
#include "document/FileIdentity.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class AutosaveTimer;
struct Draft;
class DocumentHost;
class DraftStore;
class FileMonitor;

/// One open Markdown file, or an untitled draft. It reads and writes the file through
/// `MarkdownFile`, so the text goes back in the encoding and with the mark it came in, and mirrors
/// the text into the `Page` the editor shows. Edits are saved in place shortly after typing
/// pauses; an untitled document, or one whose file cannot be written, keeps its text as a draft
/// instead, so no edit is lost to a crash. Changes made to the file by other programs are taken
/// in when there is nothing unsaved, and asked about otherwise.
///
/// It also holds the view state of its window (mode, raw source, focus mode, scroll position,
/// preview jumps); `DocumentCommands` carries out the menu and toolbar commands on it.
class MarkdownDocument : public QObject {
    Q_OBJECT
public:
    explicit MarkdownDocument(const DraftStore *drafts, QObject *parent = nullptr);
    ~MarkdownDocument() override;

    /// Reads and decodes the file; throws `DocumentError` and then leaves the document unchanged.
    void readFromFile(const QString &path);
    /// Makes `path`, where no file is yet, the document's file: it starts empty and the first
    /// save creates it.
    void startFile(const QString &path);
    /// Takes back a draft of a session that ended without saving it: the draft's text becomes
    /// unsaved edits of its file (or of an untitled document when that file is gone).
    void restoreDraft(const Draft &draft);

    const Page &page() const { return m_page; }
    const MarkdownFile &file() const { return m_file; }
    QString text() const { return m_file.source; }
    QString filePath() const { return m_filePath; }
    bool hasFile() const { return !m_filePath.isEmpty(); }
    /// The name of an untitled document ("Untitled", "Untitled 2"), or the file's name.
    QString displayName() const;
    void setDisplayName(const QString &name);
    /// The name shown in the toolbar: the file name without its extension, or the display name.
    QString headerName() const;

    /// The text differs from the last opened or saved state ("Revert To Saved" has something to do).
    bool isEdited() const { return m_file.source != m_revertText; }
    /// Text that is not yet in the file: edits not written, or the file was deleted underneath.
    bool hasUnwrittenChanges() const;
    /// Something the user would lose by discarding the document now.
    bool needsSaving() const;
    bool fileIsMissing() const { return m_fileMissing; }
    /// The last save failed and has not succeeded since.
    bool saveIsFailing() const { return m_saveError.has_value(); }
    /// Why the last save failed, while saves are failing.
    const std::optional<DocumentError> &saveError() const { return m_saveError; }

    /// The folder dialogs start in when no file says otherwise: Documents, or home without one.
    static QString defaultFolder();

    void setHost(DocumentHost *host) { m_host = host; }
    DocumentHost *host() const { return m_host; }
    void setAutosaveDelays(int pauseMs, int longestMs);

    // Editing.
    /// The editor's text changed; a text equal to the current one changes nothing.
    void textEdited(const QString &text);
    /// An editor holds an edit that is not in the text yet (a table cell being typed into): a
    /// change on disk then asks before replacing the text, as unwritten edits do.
    void setEditorDraft(bool drafting) { m_editorDraft = drafting; }
    bool hasEditorDraft() const { return m_editorDraft; }

    // Saving. All of these report failures through `saveFailed` or exceptions as noted.
    /// Writes now: in place for a file, as a draft otherwise. Never throws; true when the edits
    /// are safe on disk (in the file, or at least in the draft).
    bool autosave();
    /// Ctrl+S: writes the file (asking for a location when there is none) and makes this the
    /// state "Revert To Saved" returns to. False when cancelled or failed (the error is presented).
    bool save();
    /// Writes the text to `path` and makes that the document's file. Throws `DocumentError`.
    void saveTo(const QString &path);
    bool saveAs();
    void revertToSaved();
    /// Renames the file (or names an untitled document). Throws `DocumentError`.
    void renameFile(const QString &name);
    /// The user closed the document without keeping it: its draft goes.
    void discardDraft();
    /// Reads the file again after a change on disk and takes in or asks about the new text.
    void checkFileOnDisk();

    // View state.
    DocumentViewMode viewMode() const { return m_viewMode; }
    void setViewMode(DocumentViewMode mode);
    bool showsRawMarkdown() const { return m_showsRawMarkdown; }
    bool focusMode() const { return m_focusMode; }
    void setFocusMode(bool on);
    double editorScrollFraction() const { return m_editorScrollFraction; }
    void setEditorScrollFraction(double fraction);
    std::optional<QString> pendingPreviewSlug() const { return m_pendingPreviewSlug; }
    int pendingPreviewJumpToken() const { return m_pendingPreviewJumpToken; }
    const std::shared_ptr<ScopedImageAccess> &imageAccess() const { return m_imageAccess; }

    /// Flips the raw-source display, leaving the preview-only mode to show it.
    void toggleMarkdownSource();
    /// Asks for a folder that local pictures may be embedded from, and grants it.
    void allowLocalImages();

    /// Commits a pending in-place edit through the host; false when it refuses.
    bool finishEditing();
    void focusEditor();
    /// Reveals a heading: in the editor unless only the preview shows, in the preview unless only
    /// the editor shows.
    void jumpToHeading(int location, int length, const QString &slug);

    /// Whether a preview can be shown; the split and preview modes need one.
    static bool previewAvailable();
    static void setPreviewAvailable(bool available);

Q_SIGNALS:
    /// The page's text was replaced from outside the editor (reload, revert, restore).
    void textReplaced();
    /// The name, file, edited or saving state changed: titles and menus should follow.
    void stateChanged();
    void viewStateChanged();
    void saveFailed(const DocumentError &error);
    /// The document's file has a new path: saved elsewhere, renamed here or by another program.
    void fileMoved(const QString &path, const QString &previousPath);

private:
    void setText(const QString &text);
    void takeFile(const QString &path, const MarkdownFile &file, const QByteArray &bytes);
    void writeFile();
    void writeDraft();
    void noteWritten(const QByteArray &bytes);
    void noteDiskState();
    bool diskStateUnchanged() const;
    void reportSaveFailure(const DocumentError &error);
    void clearSaveFailure();
    bool followMovedFile();
    void moveTo(const QString &path);

    const DraftStore *m_drafts;
    DocumentHost *m_host = nullptr;
    AutosaveTimer *m_autosave;
    FileMonitor *m_monitor;

    Page m_page;
    MarkdownFile m_file;
    QString m_filePath;
    QString m_displayName;
    /// What "Revert To Saved" restores.
    QString m_revertText;
    /// The text whose bytes are in the file (as far as we know), and those bytes.
    QString m_writtenText;
    QByteArray m_diskBytes;
    /// The identity of the file's last known version on disk; none when there is no file.
    FileIdentity m_diskState;
    /// The text last stored as a draft, and whether a draft exists.
    QString m_draftText;
    bool m_hasDraft = false;
    bool m_fileMissing = false;
    /// The file holds something other than our text (we chose to keep ours over another program's).
    bool m_diskDiffers = false;
    std::optional<DocumentError> m_saveError;
    bool m_resolvingConflict = false;
    bool m_editorDraft = false;

    DocumentViewMode m_viewMode = DocumentViewMode::edit;
    bool m_showsRawMarkdown = false;
    bool m_focusMode = false;
    double m_editorScrollFraction = 0;
    std::optional<QString> m_pendingPreviewSlug;
    int m_pendingPreviewJumpToken = 0;
    std::shared_ptr<ScopedImageAccess> m_imageAccess;
};
