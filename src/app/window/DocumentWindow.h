#pragma once

#include "commands/CommandTarget.h"
#include "document/DocumentHost.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class CommandDispatcher;
class DocumentCommands;
class DocumentDesk;
class DocumentToolbar;
class DocumentWindowHost;
class EditorHost;
class FindReplaceBar;
class MarkdownDocument;
class PreviewPane;
class SaveFailureNotice;
class WendlePreferences;

/// The window of one document: its toolbar, the find bar, and the editor beside or under the
/// preview as the view mode says. It carries out the window's own commands (close, minimise,
/// zoom, full screen, find), hosts the dialogs the document asks for, saves the document when it
/// loses focus, and asks before a close would lose anything.
class DocumentWindow : public QMainWindow, public CommandTarget, public DocumentHost {
    Q_OBJECT
public:
    /// Builds the pane that renders the document, for the split and preview modes.
    using PreviewFactory = std::function<PreviewPane *(QWidget *parent)>;
    /// Builds a helper that answers more of the document's commands (export, outline, insertion).
    using CommandExtension
        = std::function<CommandTarget *(MarkdownDocument *document, DocumentWindow *window)>;

    static void setPreviewFactory(PreviewFactory factory);
    static void addCommandExtension(CommandExtension extension);
    /// Forgets every extension; windows opened later answer only their own commands.
    static void clearCommandExtensions();

    DocumentWindow(MarkdownDocument *document, DocumentWindowHost *host, WendlePreferences *preferences,
        CommandDispatcher &dispatcher);
    ~DocumentWindow() override;

    MarkdownDocument *document() const { return m_document; }
    EditorHost *editor() const { return m_editor; }
    DocumentDesk *desk() const { return m_desk; }
    DocumentToolbar *documentToolbar() const { return m_toolbar; }
    FindReplaceBar *findBar() const { return m_findBar; }
    /// Closes without asking (the application is quitting and the text is safe).
    void closeQuietly();

    // CommandTarget
    bool respondsToCommand(const QString &command) const override;
    void validateCommand(
        const QString &command, const QVariant &argument, CommandState &state) const override;
    void performCommand(const QString &command, const QVariant &argument) override;

    // DocumentHost
    bool hasSheet() const override;
    bool finishEditingForSave() override;
    /// Drops an in-place edit that could not be committed (the writer chose to).
    void discardEditing();
    std::optional<QString> chooseSavePath(const QString &title, const QString &proposedPath) override;
    std::optional<QString> chooseFolder(
        const QString &prompt, const QString &message, const QString &startFolder) override;
    bool confirmRevert(const QString &displayName) override;
    bool askReloadAfterExternalChange(const QString &displayName) override;
    void presentError(const DocumentError &error) override;
    void beginRename() override;
    void showDocumentOptions() override;
    void duplicate(MarkdownDocument *document) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshState();
    void cascadeFromOtherWindows();
    void refreshViewState();
    void refreshToolbarVisibility();
    void rename(const QString &name);
    int runSheet(class QDialog &dialog);

    MarkdownDocument *m_document;
    DocumentWindowHost *m_host;
    WendlePreferences *m_preferences;
    CommandDispatcher &m_dispatcher;
    DocumentToolbar *m_toolbar;
    FindReplaceBar *m_findBar;
    SaveFailureNotice *m_saveNotice;
    EditorHost *m_editor;
    DocumentDesk *m_desk;
    std::unique_ptr<DocumentCommands> m_commands;
    std::vector<std::unique_ptr<CommandTarget>> m_extensions;
    int m_sheets = 0;
    bool m_closingQuietly = false;
    bool m_placed = false;
};
