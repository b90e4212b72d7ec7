/*
 * Each document is built by makeDocument, which applies the autosave delays and routes fileMoved
 * to the recent-files list, and is then handed to show, which gives it to a new DocumentWindow as
 * its parent. Launching, opening, restoring drafts and duplicating all go through that same pair
 * of calls. Windows are tracked through QPointers, so windows() skips any window that has already
 * been destroyed. Closing runs finishEditing, then autosave, and asks only when the text is not
 * safely in a file. terminate sets m_terminating so that shouldClose stops asking. The message-box
 * prompt and error presenter are defaults that the setters can replace.
 */
#include "shell/DocumentController.h"

#include "commands/CommandDispatcher.h"
#include "document/DocumentError.h"
#include "document/DraftStore.h"
#include "document/MarkdownDocument.h"
#include "document/RecentDocuments.h"
#include "window/DocumentWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace {

void bringToFront(QWidget *window)
{
    // The offscreen platform of tests and screenshots has no stacking order to change.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        window->raise();
    // Activation still runs on the offscreen platform, so keyboard focus moves to the window there
    // too.
    window->activateWindow();
}

QString canonical(const QString &path)
{
    // canonicalFilePath is empty for a path with no file yet, such as one opened with
    // MissingFiles::create. Falling back to the absolute path lets such a document still be
    // matched to its window.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QFileInfo(path).absoluteFilePath() : resolved;
}

// The buttons depend on the document's state. A cell edit that cannot be written allows only
// discard or go back. An untitled document offers Save… or Delete, and a file removed by another
// program offers Save again. Any other case means saving failed, so it offers Save As…. Any button
// other than save or discard, Cancel included, gives cancel.
DocumentController::CloseChoice askWithMessageBox(MarkdownDocument *document, QWidget *window)
{
    QMessageBox box(window);
    box.setIcon(QMessageBox::Warning);
    // Window-modal blocks only the document's own window, not the rest of the application.
    box.setWindowModality(Qt::WindowModal);
    QPushButton *save = nullptr;
    QPushButton *discard = nullptr;
    if (document->hasEditorDraft()) {
        // A table cell whose row changed while it was typed into cannot be written.
        box.setText(QStringLiteral("The table cell being edited in “%1” cannot be written into its row.")
                        .arg(document->displayName()));
        box.setInformativeText(QStringLiteral("The row was changed meanwhile. Go back to keep the cell’s "
                                              "text, or close without it."));
        discard = box.addButton(QStringLiteral("Discard Cell Edit"), QMessageBox::DestructiveRole);
        // Go Back is the default, so pressing Return keeps the cell's text rather than dropping
        // it.
        box.setDefaultButton(box.addButton(QStringLiteral("Go Back"), QMessageBox::RejectRole));
        box.exec();
        return box.clickedButton() == discard ? DocumentController::CloseChoice::discard
                                              : DocumentController::CloseChoice::cancel;
    }
    if (!document->hasFile()) {
        box.setText(QStringLiteral("Do you want to keep the document “%1”?").arg(document->displayName()));
        box.setInformativeText(QStringLiteral("If you don’t save it, its text will be deleted."));
        save = box.addButton(QStringLiteral("Save…"), QMessageBox::AcceptRole);
        discard = box.addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    } else if (document->fileIsMissing()) {
        box.setText(QStringLiteral("“%1” was deleted by another program.").arg(document->displayName()));
        box.setInformativeText(QStringLiteral("Save it again to keep its text."));
        save = box.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
        discard = box.addButton(QStringLiteral("Don’t Save"), QMessageBox::DestructiveRole);
    } else {
        box.setText(QStringLiteral("“%1” could not be saved.").arg(document->displayName()));
        box.setInformativeText(QStringLiteral("Your latest edits are kept as a draft. Save them in another "
                                              "place, or close without them."));
        save = box.addButton(QStringLiteral("Save As…"), QMessageBox::AcceptRole);
        discard = box.addButton(QStringLiteral("Don’t Save"), QMessageBox::DestructiveRole);
    }
    // Every branch except the cell-edit one ends here, with Cancel added and the save button made
    // the default.
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(save);
    box.exec();
    if (box.clickedButton() == save)
        return DocumentController::CloseChoice::save;
    if (box.clickedButton() == discard)
        return DocumentController::CloseChoice::discard;
    return DocumentController::CloseChoice::cancel;
}

void presentWithMessageBox(const DocumentError &error, QWidget *window)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Wendle"), error.message(), QMessageBox::Ok, window);
    box.setInformativeText(error.reason());
    // window is null when no window is active; the box is then shown without a parent and without
    // window modality.
    if (window)
        box.setWindowModality(Qt::WindowModal);
    box.exec();
}

} // namespace

// The message-box prompt and presenter are installed here and can be replaced through
// setClosePrompt and setErrorPresenter.
DocumentController::DocumentController(WendlePreferences *preferences, const DraftStore *drafts,
    RecentDocuments *recents, CommandDispatcher &dispatcher, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_drafts(drafts)
    , m_recents(recents)
    , m_dispatcher(dispatcher)
    , m_closePrompt(askWithMessageBox)
    , m_errorPresenter(presentWithMessageBox)
{
}

DocumentController::~DocumentController()
{
    // closeQuietly bypasses the close prompt. The QPointer check skips windows that Qt has already
    // deleted.
    for (const QPointer<DocumentWindow> &window : std::as_const(m_windows)) {
        if (window)
            window->closeQuietly();
    }
}

void DocumentController::setAutosaveDelays(int pauseMs, int longestMs)
{
    m_autosavePauseMs = pauseMs;
    m_autosaveLongestMs = longestMs;
}

QList<DocumentWindow *> DocumentController::windows() const
{
    QList<DocumentWindow *> result;
    // A QPointer turns null when its window is destroyed before windowClosed removes it; such
    // entries are left out.
    for (const QPointer<DocumentWindow> &window : m_windows) {
        if (window)
            result.append(window);
    }
    return result;
}

DocumentWindow *DocumentController::windowForFile(const QString &path) const
{
    // Both sides are compared in canonical form, so a relative path and a symlink to the same file
    // find the same window.
    const QString wanted = canonical(path);
    for (DocumentWindow *window : windows()) {
        if (window->document()->hasFile() && canonical(window->document()->filePath()) == wanted)
            return window;
    }
    return nullptr;
}

MarkdownDocument *DocumentController::makeDocument()
{
    // The controller owns the document only until show reparents it to its window.
    auto *document = new MarkdownDocument(m_drafts, this);
    connect(document, &MarkdownDocument::fileMoved, this, &DocumentController::fileMoved);
    // A negative pause means setAutosaveDelays was never called, so the document keeps its own
    // delays.
    if (m_autosavePauseMs >= 0)
        document->setAutosaveDelays(m_autosavePauseMs, m_autosaveLongestMs);
    return document;
}

DocumentWindow *DocumentController::show(MarkdownDocument *document)
{
    auto *window = new DocumentWindow(document, this, m_preferences, m_dispatcher);
    // Reparenting makes the document go away together with its window.
    document->setParent(window);
    m_windows.append(window);
    // The setup hook runs before show(), so menus are in place before the window first appears.
    if (m_windowSetup)
        m_windowSetup(window);
    window->show();
    bringToFront(window);
    // Focus goes to the editor only after the window is shown and raised.
    document->focusEditor();
    Q_EMIT windowsChanged();
    return window;
}

// This returns the first free name, reusing gaps. With "Untitled" and "Untitled 2" open, the loop
// tries "Untitled", then "Untitled 2", and returns "Untitled 3". With only "Untitled 2" open, it
// returns "Untitled".
QString DocumentController::nextUntitledName() const
{
    QStringList taken;
    for (DocumentWindow *window : windows()) {
        if (!window->document()->hasFile())
            taken.append(window->document()->displayName());
    }
    QString name = QStringLiteral("Untitled");
    for (int number = 2; taken.contains(name); ++number)
        name = QStringLiteral("Untitled %1").arg(number);
    return name;
}

void DocumentController::launch(const QStringList &paths)
{
    // Drafts come first, while no window is open yet. openFiles then raises a restored draft's
    // window instead of opening its file twice. A restored draft that has text is never closed to
    // make room.
    restoreDrafts();
    openFiles(paths, MissingFiles::create);
    if (windows().isEmpty())
        newDocument();
}

DocumentWindow *DocumentController::newDocument()
{
    MarkdownDocument *document = makeDocument();
    document->setDisplayName(nextUntitledName());
    return show(document);
}

// The outer try catches every failure, including ones rethrown from the inner catch. The failed
// document is then deleted, a missing path is dropped from recents, the error is shown, and the
// loop goes on to the next path.
QList<DocumentWindow *> DocumentController::openFiles(const QStringList &paths, MissingFiles missing)
{
    QList<DocumentWindow *> opened;
    for (const QString &path : paths) {
        if (DocumentWindow *existing = windowForFile(path)) {
            existing->show();
            bringToFront(existing);
            opened.append(existing);
            continue;
        }
        MarkdownDocument *document = makeDocument();
        try {
            try {
                document->readFromFile(path);
            } catch (const DocumentError &error) {
                // Any error other than not-found, or any error when missing files are to be
                // reported, goes unchanged to the outer catch.
                if (error.kind() != DocumentError::Kind::notFound || missing == MissingFiles::report)
                    throw;
                const QFileInfo folder(QFileInfo(path).absolutePath());
                // An empty document can only be started where its folder exists. Otherwise a new
                // not-found error is thrown, naming the folder as the reason.
                if (!folder.isDir()) {
                    throw DocumentError(DocumentError::Kind::notFound, error.fileName(),
                        QStringLiteral("The folder “%1” doesn’t exist.").arg(folder.absoluteFilePath()));
                }
                document->startFile(path);
            }
        } catch (const DocumentError &error) {
            delete document;
            if (error.kind() == DocumentError::Kind::notFound)
                m_recents->forget(QFileInfo(path).absoluteFilePath());
            present(error);
            continue;
        }
        // A fresh untitled window that nobody typed in makes way for the file.
        const QList<DocumentWindow *> current = windows();
        // Only a single window that is untitled and empty is closed. Any text, a file or a second
        // window keeps it open.
        if (current.size() == 1 && !current.first()->document()->hasFile()
            && current.first()->document()->text().isEmpty())
            current.first()->closeQuietly();
        // Every successful open is noted in recents, including a path created fresh for a missing
        // file.
        m_recents->note(document->filePath());
        opened.append(show(document));
    }
    return opened;
}

QString DocumentController::openDialogFolder() const
{
    const auto *active = qobject_cast<DocumentWindow *>(QApplication::activeWindow());
    if (active && active->document()->hasFile()) {
        const QString folder = QFileInfo(active->document()->filePath()).absolutePath();
        // The active document's folder may have been removed since it was opened; the default
        // folder is used then.
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return MarkdownDocument::defaultFolder();
}

void DocumentController::openWithDialog()
{
    QWidget *parent = QApplication::activeWindow();
    const QString folder = openDialogFolder();
    const QStringList paths = QFileDialog::getOpenFileNames(parent, QStringLiteral("Open"), folder,
        QStringLiteral("Markdown (*.md *.markdown *.mdown *.mkd *.mkdn *.txt);;All files (*)"));
    // A cancelled dialog returns an empty list, so nothing is opened.
    openFiles(paths);
}

void DocumentController::fileMoved(const QString &path, const QString &previousPath)
{
    // Save As leaves the old file where it was; a rename takes it away.
    if (!previousPath.isEmpty() && !QFileInfo::exists(previousPath))
        m_recents->forget(previousPath);
    m_recents->note(path);
}

QList<DocumentWindow *> DocumentController::restoreDrafts()
{
    QList<DocumentWindow *> restored;
    // Without a draft store there is nothing to restore, and an empty list is returned.
    if (!m_drafts)
        return restored;
    for (const Draft &draft : m_drafts->orphans()) {
        // A draft for a file whose window is already open is skipped. Untitled drafts, which have
        // an empty path, are always restored.
        if (!draft.filePath.isEmpty() && windowForFile(draft.filePath))
            continue;
        MarkdownDocument *document = makeDocument();
        document->restoreDraft(draft);
        restored.append(show(document));
    }
    return restored;
}

void DocumentController::duplicate(MarkdownDocument *document)
{
    MarkdownDocument *copy = makeDocument();
    // The copy gets no file; only the text and a name made from the original's header are carried
    // over.
    copy->setDisplayName(document->headerName() + QStringLiteral(" copy"));
    copy->textEdited(document->text());
    show(copy);
}

void DocumentController::present(const DocumentError &error)
{
    // The active window may be null. Without a presenter, the error is not shown at all.
    QWidget *window = QApplication::activeWindow();
    if (m_errorPresenter)
        m_errorPresenter(error, window);
}

DocumentController::CloseChoice DocumentController::ask(MarkdownDocument *document, QWidget *window)
{
    // With no prompt installed, the answer is cancel, so nothing is closed or discarded unasked.
    return m_closePrompt ? m_closePrompt(document, window) : CloseChoice::cancel;
}

bool DocumentController::finishEditing(DocumentWindow *window)
{
    // When the edit in progress commits, or there is none, nothing is asked.
    if (window->finishEditingForSave())
        return true;
    // An edit in progress that cannot be written is not dropped without asking.
    if (ask(window->document(), window) != CloseChoice::discard)
        return false;
    window->discardEditing();
    return true;
}

bool DocumentController::shouldClose(MarkdownDocument *document, DocumentWindow *window)
{
    // terminate has already finished editing and autosaved every document before it sets this
    // flag.
    if (m_terminating)
        return true;
    if (!finishEditing(window))
        return false;
    document->autosave();
    // Autosave runs before this check, so a file that is up to date closes without a question.
    if (document->hasFile() && !document->hasUnwrittenChanges())
        return true;
    // An untitled document with no text is dropped along with its draft.
    if (!document->hasFile() && document->text().isEmpty()) {
        document->discardDraft();
        return true;
    }
    switch (ask(document, window)) {
    case CloseChoice::save:
        // A plain save is used only while saving to the file works. An untitled document or a
        // failing save goes through Save As. The result decides whether to close, so a failed or
        // cancelled save keeps the window open.
        if (document->hasFile() && !document->saveIsFailing())
            return document->save();
        return document->saveAs();
    case CloseChoice::discard:
        document->discardDraft();
        return true;
    case CloseChoice::cancel:
        break;
    }
    return false;
}

void DocumentController::windowClosed(DocumentWindow *window)
{
    m_windows.removeAll(window);
    Q_EMIT windowsChanged();
}

void DocumentController::terminate()
{
    for (DocumentWindow *window : windows()) {
        // One kept cell edit stops the quit before any window closes. Windows earlier in the list
        // have been autosaved by then but stay open.
        if (!finishEditing(window))
            return;
        window->document()->autosave();
    }
    // The flag is set before closing, so any shouldClose reached from here returns true without
    // asking.
    m_terminating = true;
    for (DocumentWindow *window : windows())
        window->closeQuietly();
    QCoreApplication::quit();
}
