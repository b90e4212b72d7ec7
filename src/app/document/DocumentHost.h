#pragma once

#include <QString>

#include <optional>

class DocumentError;
class MarkdownDocument;

/// What a document needs from the window that shows it and the application around it: dialogs,
/// the state of the editor, and the operations that create other documents. The document window
/// provides it; tests provide their own.
class DocumentHost {
public:
    virtual ~DocumentHost() = default;

    /// Whether a window-modal dialog is open on the document's window.
    virtual bool hasSheet() const = 0;
    /// Commits a pending in-place edit (a table cell) and closes the current typing group so the
    /// next keystroke starts a new undo step; false when the pending edit refuses to commit.
    virtual bool finishEditingForSave() = 0;
    /// Asks where to save; none when the user cancels.
    virtual std::optional<QString> chooseSavePath(const QString &title, const QString &proposedPath) = 0;
    /// Asks for a folder; none when the user cancels.
    virtual std::optional<QString> chooseFolder(
        const QString &prompt, const QString &message, const QString &startFolder)
        = 0;
    virtual bool confirmRevert(const QString &displayName) = 0;
    /// The file changed on disk while there were unsaved edits: true to take the file's text.
    virtual bool askReloadAfterExternalChange(const QString &displayName) = 0;
    virtual void presentError(const DocumentError &error) = 0;
    virtual void beginRename() = 0;
    virtual void showDocumentOptions() = 0;
    virtual void duplicate(MarkdownDocument *document) = 0;
};
