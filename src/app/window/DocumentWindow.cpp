/*
 * Implements the main window for one Markdown document. It builds the toolbar, the save-failure
 * notice, the find bar and the desk holding editor and preview. It attaches its own command
 * handling, the outline, export and insertion, and any registered extensions to the dispatcher,
 * then detaches them all when a close is accepted. As the document's host it runs each dialog as a
 * window-modal sheet through runSheet, and the sheet count blocks closing and autosave while one
 * is open. The document's stateChanged and viewStateChanged signals drive the title, modified
 * mark, notice and toolbar, and each new window cascades on first show from the active or last
 * shown document window.
 */
#include "window/DocumentWindow.h"

#include "commands/Command.h"
#include "commands/CommandDispatcher.h"
#include "content/DocumentDesk.h"
#include "content/EditorHost.h"
#include "document/DocumentError.h"
#include "document/MarkdownDocument.h"
#include "find/FindReplaceBar.h"
#include "outline/DocumentOutline.h"
#include "settings/WendlePreferences.h"
#include "window/DocumentCommands.h"
#include "window/DocumentExport.h"
#include "window/DocumentInsertion.h"
#include "window/DocumentToolbar.h"
#include "window/DocumentWindowHost.h"
#include "window/SaveFailureNotice.h"
#include "window/WindowCascade.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

std::vector<DocumentWindow::CommandExtension> &commandExtensions()
{
    // A function-local static exists from its first use. The constructor reads the list, so an
    // extension added later reaches only windows built after it.
    static std::vector<DocumentWindow::CommandExtension> extensions;
    return extensions;
}

// The document window shown last, which the next one steps on from when no window is active.
QPointer<DocumentWindow> &lastShownWindow()
{
    // Reads null once that window is deleted, which WA_DeleteOnClose does after an accepted close.
    static QPointer<DocumentWindow> window;
    return window;
}

// .txt files are offered along with the usual Markdown extensions.
const QString markdownFilter = QStringLiteral("Markdown (*.md *.markdown *.mdown *.mkd *.mkdn *.txt)");

} // namespace

void DocumentWindow::setPreviewFactory(PreviewFactory factory)
{
    DocumentDesk::setPreviewFactory(std::move(factory));
    // Preview availability follows what DocumentDesk reports after taking the factory.
    MarkdownDocument::setPreviewAvailable(DocumentDesk::hasPreviewFactory());
}

void DocumentWindow::addCommandExtension(CommandExtension extension)
{
    // An empty function is ignored, so every stored extension can be called.
    if (extension)
        commandExtensions().push_back(std::move(extension));
}

void DocumentWindow::clearCommandExtensions()
{
    commandExtensions().clear();
}

DocumentWindow::DocumentWindow(MarkdownDocument *document, DocumentWindowHost *host,
    WendlePreferences *preferences, CommandDispatcher &dispatcher)
    : m_document(document)
    , m_host(host)
    , m_preferences(preferences)
    , m_dispatcher(dispatcher)
{
    // An accepted close deletes the window, and the destructor then clears the document's host.
    setAttribute(Qt::WA_DeleteOnClose);
    setUnifiedTitleAndToolBarOnMac(true);
    m_document->setHost(this);

    m_toolbar = new DocumentToolbar(dispatcher, this);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    connect(m_toolbar, &DocumentToolbar::renameRequested, this, &DocumentWindow::rename);
    connect(m_toolbar, &DocumentToolbar::nameFieldClosed, this, &DocumentWindow::refreshToolbarVisibility);

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_saveNotice = new SaveFailureNotice(content);
    layout->addWidget(m_saveNotice);
    m_findBar = new FindReplaceBar(content);
    m_findBar->hide();
    layout->addWidget(m_findBar);
    m_editor = EditorHost::create(content);
    m_desk = new DocumentDesk(m_document, m_preferences, m_editor, content);
    layout->addWidget(m_desk, 1);
    setCentralWidget(content);
    m_findBar->setEditor(m_editor->textView());
    // When the find bar closes, the document puts the focus back in the editor.
    connect(m_findBar, &FindReplaceBar::closed, this, [this] { m_document->focusEditor(); });

    auto *outline = new DocumentOutline(m_document, m_desk);
    outline->setAnchor(m_toolbar->outlineButton());
    // The window keeps these in m_extensions, and they are attached below in this order.
    m_extensions.emplace_back(outline);
    m_extensions.emplace_back(new DocumentExport(m_document, m_preferences, this));
    m_extensions.emplace_back(new DocumentInsertion(
        m_document, m_editor, this, [this](QDialog &dialog) { return runSheet(dialog); }));
    for (const CommandExtension &extension : commandExtensions()) {
        // An extension returning null adds nothing for this window.
        if (CommandTarget *target = extension(m_document, this)) {
            m_extensions.emplace_back(target);
        }
    }
    m_commands = std::make_unique<DocumentCommands>(m_document, m_preferences);
    // Attached with the window as owner; closeEvent detaches the same handlers with the same
    // owner.
    m_dispatcher.attach(this, m_commands.get());
    for (const auto &extension : m_extensions)
        m_dispatcher.attach(this, extension.get());

    connect(m_document, &MarkdownDocument::stateChanged, this, &DocumentWindow::refreshState);
    connect(m_document, &MarkdownDocument::viewStateChanged, this, &DocumentWindow::refreshViewState);

    setMinimumSize(620, 565);
    resize(1000, 780);
    // The signals fire only on later changes, so both refreshes run once here for the starting
    // state.
    refreshState();
    refreshViewState();
}

DocumentWindow::~DocumentWindow()
{
    m_document->setHost(nullptr);
}

void DocumentWindow::refreshState()
{
    const QString name = m_document->displayName();
    // Qt shows a modified mark in place of [*] when windowModified is set; for a document named
    // Notes the title is Notes[*] followed by the suffix.
    QString title = name + QStringLiteral("[*] — Wendle");
    if (m_document->fileIsMissing())
        title = name + QStringLiteral(" (deleted)[*] — Wendle");
    setWindowTitle(title);
    // Unsaved means not on disk: autosave clears it, a failing save keeps it and says why.
    setWindowModified(m_document->needsSaving() || m_document->saveIsFailing());
    // Passes a pointer to the contained error, or null to clear the notice.
    m_saveNotice->setFailure(m_document->saveError() ? &*m_document->saveError() : nullptr);
    setWindowFilePath(m_document->filePath());
    // Left alone during a rename so the header does not change under the field; rename calls
    // refreshState again afterwards.
    if (!m_toolbar->isRenaming())
        m_toolbar->setHeaderName(m_document->headerName());
    m_dispatcher.scheduleRevalidation();
}

void DocumentWindow::refreshViewState()
{
    // The desk lays out the editor and the preview for the mode.
    refreshToolbarVisibility();
    // Preview mode clears the focus and hides the find bar, matching validateCommand, which
    // disables find in preview.
    if (m_document->viewMode() == DocumentViewMode::preview) {
        if (QWidget *focus = focusWidget())
            focus->clearFocus();
        m_findBar->hide();
    }
    m_dispatcher.scheduleRevalidation();
}

void DocumentWindow::refreshToolbarVisibility()
{
    // Focus mode hides the toolbar, but not while its name field is being typed in: the view state
    // changes with every scroll, and hiding the field would cancel the rename.
    m_toolbar->setVisible(!m_document->focusMode() || m_toolbar->isRenaming());
}

void DocumentWindow::closeQuietly()
{
    // The flag skips only the host's shouldClose question; an open sheet still blocks the close.
    m_closingQuietly = true;
    close();
}

void DocumentWindow::closeEvent(QCloseEvent *event)
{
    // An open sheet always refuses the close; otherwise the host may veto it unless closing
    // quietly.
    if (m_sheets > 0 || (!m_closingQuietly && m_host && !m_host->shouldClose(m_document, this))) {
        event->ignore();
        return;
    }
    // Detaches every handler attached in the constructor, so the dispatcher keeps no pointer to a
    // window about to be deleted.
    m_dispatcher.detach(this, m_commands.get());
    for (const auto &extension : m_extensions)
        m_dispatcher.detach(this, extension.get());
    event->accept();
    if (m_host)
        m_host->windowClosed(this);
}

void DocumentWindow::showEvent(QShowEvent *event)
{
    // Placed once, on the first show that came from the application rather than the window system,
    // so showing it again does not move it.
    if (!event->spontaneous() && !m_placed) {
        m_placed = true;
        cascadeFromOtherWindows();
    }
    QMainWindow::showEvent(event);
}

void DocumentWindow::cascadeFromOtherWindows()
{
    // The first window is the window manager's to place. The next one steps down and to the
    // right of the one in front, so that it hides neither that window nor its title.
    auto *from = qobject_cast<DocumentWindow *>(QApplication::activeWindow());
    if (!from || from == this)
        from = lastShownWindow();
    lastShownWindow() = this;
    // No cascade from a missing, hidden or minimized window.
    if (!from || from == this || !from->isVisible() || from->isMinimized())
        return;
    const QRect frame = from->frameGeometry();
    // The frame's top is the title bar where the window manager says so; some say nothing.
    const int step
        = std::max(from->geometry().top() - frame.top(), style()->pixelMetric(QStyle::PM_TitleBarHeight));
    // This window's size plus the other window's frame margins. E.g. the other is 1000x780 inside
    // a 1002x808 frame, so a 1000x780 window gets a 1002x808 frame.
    const QSize frameSize = size() + (frame.size() - from->size());
    const QPoint framePosition
        = WindowCascade::next(frame, frameSize, step, from->screen()->availableGeometry());
    // Placed by its inside: before it is first shown, the window manager may take a position as
    // the frame's or as the inside's, and a title bar's worth of the step would be lost.
    setGeometry(QRect(framePosition + (from->geometry().topLeft() - frame.topLeft()), size()));
}

void DocumentWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Autosaves when the window loses activation, but not while a sheet is open, since a sheet
    // taking the activation also sends this event.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && m_sheets == 0)
        m_document->autosave();
    if (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange)
        m_dispatcher.scheduleRevalidation();
}

// ---- Commands

bool DocumentWindow::respondsToCommand(const QString &command) const
{
    // Window-level commands this object handles itself; all others go to the attached handlers.
    return command == Command::performClose || command == Command::performMiniaturize
        || command == Command::performZoom || command == Command::toggleFullScreen
        || command == Command::performTextFinderAction;
}

void DocumentWindow::validateCommand(const QString &command, const QVariant &, CommandState &state) const
{
    if (command == Command::toggleFullScreen) {
        state.title
            = isFullScreen() ? QStringLiteral("Exit Full Screen") : QStringLiteral("Enter Full Screen");
    } else if (command == Command::performTextFinderAction) {
        // Find is off in preview and while a sheet is open.
        state.enabled = m_document->viewMode() != DocumentViewMode::preview && m_sheets == 0;
    } else if (command == Command::performClose) {
        state.enabled = m_sheets == 0;
    }
}

void DocumentWindow::performCommand(const QString &command, const QVariant &argument)
{
    if (command == Command::performClose) {
        close();
    } else if (command == Command::performMiniaturize) {
        showMinimized();
    } else if (command == Command::performZoom) {
        isMaximized() ? showNormal() : showMaximized();
    } else if (command == Command::toggleFullScreen) {
        isFullScreen() ? showNormal() : showFullScreen();
    } else if (command == Command::performTextFinderAction) {
        // The argument's integer is taken as a FindAction; a value outside the four cases does
        // nothing.
        switch (static_cast<Command::FindAction>(argument.toInt())) {
        case Command::FindAction::showFindInterface:
            m_findBar->showFind();
            break;
        case Command::FindAction::showReplaceInterface:
            m_findBar->showReplace();
            break;
        case Command::FindAction::nextMatch:
            m_findBar->findNext();
            break;
        case Command::FindAction::previousMatch:
            m_findBar->findPrevious();
            break;
        }
    }
}

// ---- Host

int DocumentWindow::runSheet(QDialog &dialog)
{
    // The count rises before exec, and revalidate runs at once rather than scheduled, so commands
    // refused during a sheet are already disabled when the modal loop starts. Nested sheets count
    // up and down in turn.
    dialog.setWindowModality(Qt::WindowModal);
    ++m_sheets;
    m_dispatcher.revalidate();
    const int result = dialog.exec();
    --m_sheets;
    m_dispatcher.scheduleRevalidation();
    return result;
}

bool DocumentWindow::hasSheet() const
{
    return m_sheets > 0;
}

bool DocumentWindow::finishEditingForSave()
{
    return m_editor->finishEditing();
}

void DocumentWindow::discardEditing()
{
    m_editor->discardEditing();
}

std::optional<QString> DocumentWindow::chooseSavePath(const QString &title, const QString &proposedPath)
{
    QFileDialog dialog(this, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({markdownFilter, QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("md"));
    dialog.selectFile(proposedPath);
    // Returns nullopt when cancelled or when nothing was chosen. A name typed without a suffix
    // gets .md.
    if (runSheet(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> DocumentWindow::chooseFolder(
    const QString &prompt, const QString &message, const QString &startFolder)
{
    // The message is the dialog's title, and the prompt labels its accept button.
    QFileDialog dialog(this, message, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    if (runSheet(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

bool DocumentWindow::confirmRevert(const QString &displayName)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Revert To Saved"),
        QStringLiteral("Revert “%1” to the version last opened or saved?").arg(displayName),
        QMessageBox::NoButton, this);
    box.setInformativeText(QStringLiteral("The changes made since then will be lost."));
    QPushButton *revert = box.addButton(QStringLiteral("Revert"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    // Cancel is the default, so Return alone never reverts.
    box.setDefaultButton(QMessageBox::Cancel);
    runSheet(box);
    return box.clickedButton() == revert;
}

bool DocumentWindow::askReloadAfterExternalChange(const QString &displayName)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("File Changed"),
        QStringLiteral("“%1” was changed by another program.").arg(displayName), QMessageBox::NoButton, this);
    box.setInformativeText(QStringLiteral("Reload it to see the other version, losing your latest edits, or "
                                          "keep your version, which then replaces the file."));
    QPushButton *reload = box.addButton(QStringLiteral("Reload"), QMessageBox::DestructiveRole);
    QPushButton *keep = box.addButton(QStringLiteral("Keep My Version"), QMessageBox::AcceptRole);
    box.setDefaultButton(keep);
    // Escape also keeps the user's version; true only when Reload was clicked.
    box.setEscapeButton(keep);
    runSheet(box);
    return box.clickedButton() == reload;
}

void DocumentWindow::presentError(const DocumentError &error)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Wendle"), error.message(), QMessageBox::Ok, this);
    box.setInformativeText(error.reason());
    runSheet(box);
}

void DocumentWindow::beginRename()
{
    // Refused while a sheet is open or a rename is already running.
    if (hasSheet() || m_toolbar->isRenaming())
        return;
    if (!m_toolbar->isVisible())
        m_toolbar->show();
    m_toolbar->beginRename(m_document->headerName());
}

void DocumentWindow::rename(const QString &name)
{
    // A failed rename is shown as a sheet. refreshState runs either way, so the header shows the
    // document's current name once more.
    try {
        m_document->renameFile(name);
    } catch (const DocumentError &error) {
        presentError(error);
    }
    refreshState();
}

void DocumentWindow::showDocumentOptions()
{
    // Any open rename is closed first, with the focus restored.
    m_toolbar->closeNameField(true);
    QMenu menu(QStringLiteral("Document options"), this);
    menu.addAction(QStringLiteral("Save"), this, [this] { m_document->save(); });
    menu.addAction(QStringLiteral("Save As…"), this, [this] { m_document->saveAs(); });
    menu.addAction(
        QStringLiteral("Rename…"), this, [this] { m_dispatcher.perform(Command::renameFromHeader); });
    QToolButton *anchor = m_toolbar->optionsButton();
    // Opens at the options button's bottom-left corner and blocks until the menu closes.
    menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void DocumentWindow::duplicate(MarkdownDocument *document)
{
    // Without a host the duplicate request is ignored.
    if (m_host)
        m_host->duplicate(document);
}
