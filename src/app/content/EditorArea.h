#pragma once

#include "MarkdownFileLineEndings.h"
#include "PaperEditor.h"
#include "commands/CommandTarget.h"
#include "content/EditorHost.h"

class MarkdownPaperCells;
class MarkdownPaperCellEditor;
class MarkdownPaperStyler;
class PaperStage;
class QTextEdit;

/// The editing area of a document window: the typewriter paper editor on a sheet of paper,
/// wired to the document and to the notifications addressed to its page. It hands the editor
/// the page's Markdown with plain line feeds and reports edits with the page's own line endings,
/// line by line.
class EditorArea : public EditorHost, public CommandTarget {
    Q_OBJECT
public:
    explicit EditorArea(QWidget *parent = nullptr);

    void setPage(const QUuid &pageId, const QString &text) override;
    QUuid pageId() const override { return m_content.pageID; }
    QString text() const override;
    void setWritingPreferences(const WritingPreferences &preferences) override;
    void setShowsRawMarkdown(bool shows) override;
    void setStrikeDirection(LetterStrikeDirection direction) override;
    void setReduceMotion(bool reduce) override;
    void setFocusMode(bool focusMode) override;
    void setDocumentLocation(
        const QString &filePath, const std::optional<ScopedImageAccess> &access) override;
    bool finishEditing() override;
    void discardEditing() override;
    QTextEdit *textView() const override;

    PaperEditor *paperEditor() const { return m_editor; }
    MarkdownPaperStyler *styler() const { return m_styler; }
    MarkdownPaperCells *cells() const { return m_cells; }

    bool respondsToCommand(const QString &command) const override;
    void validateCommand(
        const QString &command, const QVariant &argument, CommandState &state) const override;
    void performCommand(const QString &command, const QVariant &argument) override;

private:
    void notified(const QString &name, const QVariant &object, const QVariantMap &userInfo);
    void load();
    void showTableActions();
    void showInsertMenu();
    QPoint menuPosition() const;
    void performMenuCommand(const QString &command, const QVariant &argument);
    /// The open table cell when it has the keyboard: the Edit menu acts on it.
    MarkdownPaperCellEditor *focusedCell() const;

    PaperEditor *m_editor;
    MarkdownPaperStyler *m_styler; // owned by the editor
    MarkdownPaperCells *m_cells; // owned by the editor
    PaperStage *m_stage;
    PaperEditorContent m_content;
    /// The paper knows only "\n"; edits are reported with the page's own line endings. Brought
    /// up to date by `text()`, which is const to its callers.
    mutable MarkdownFileLineEndings m_lineEndings;
};
