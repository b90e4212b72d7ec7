#pragma once

#include "MarkdownTableRowSource.h"

#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <optional>

class InkTextView;
class MarkdownPaperTable;
class QMenu;
class QToolButton;

/// A small text editor laid over one drawn cell of a table on the paper. It edits the cell's
/// Markdown as written, with an undo history of its own, and writes it back into the row's
/// source as one undoable step of the paper: Return commits, Escape cancels, Tab and Shift+Tab
/// commit and ask for the next or previous cell. A commit is refused (with a beep, the editor
/// staying open so that the draft is not lost) when the row was changed underneath.
///
/// It is a child of the paper's viewport; `MarkdownPaperCells` opens, places and closes it.
class MarkdownPaperCellEditor : public QTextEdit {
    Q_OBJECT

public:
    /// Which cell is edited: the table by the start of its source in the text, which names it
    /// across scans, the row (0 is the header) and the column.
    struct Address {
        int table = 0;
        qsizetype row = 0;
        qsizetype column = 0;
        friend bool operator==(const Address &, const Address &) = default;
    };

    /// What a commit wrote: where the row's source began and how much longer the text became.
    struct Commit {
        qsizetype at = 0;
        qsizetype delta = 0;
    };

    MarkdownPaperCellEditor(InkTextView *paper, std::shared_ptr<MarkdownPaperTable> table, qsizetype row,
        qsizetype column, QWidget *parent);
    ~MarkdownPaperCellEditor() override;

    const Address &address() const { return m_address; }
    const std::shared_ptr<MarkdownPaperTable> &table() const { return m_table; }
    const MarkdownTableRowSource &rowSource() const { return m_rowSource; }
    /// The cell's source, trimmed of blanks, when the editor opened.
    const QString &original() const { return m_original; }
    /// The text differs from what the cell held.
    bool hasDraft() const;
    bool isFinished() const { return m_finished; }
    /// The draft can be written into its row: nothing to write, or the row still stands where it
    /// stood, as the same row of the same table.
    bool canReplaceRow() const;

    /// Writes the draft into its row and gives the paper the focus back. False only when the
    /// commit is refused; the editor then stays open.
    bool commitEditing();
    /// Closes without writing.
    void discardEditing();
    /// What the commit that closed the editor wrote, if it wrote anything.
    std::optional<Commit> lastCommit() const { return m_lastCommit; }

    /// The "Table actions" button beside the row, made on first use (a child of the paper's
    /// viewport, removed with the editor).
    QToolButton *tableActionsButton();
    /// Asks for the cell `delta` cells on (Tab, Shift+Tab); the editor has already committed.
    std::function<void(int delta)> onAdvance;
    /// The table menu for this cell (the caller takes it), for the button and the context menu.
    std::function<QMenu *()> tableActionsMenu;

Q_SIGNALS:
    /// An uncommitted edit began (true) or ended (false): a document that is saved or closed
    /// meanwhile must first ask the editor to commit.
    void draftChanged(bool drafting);
    /// The editor was committed or cancelled and is about to go.
    void finished();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool finish(bool commit, bool returnFocus);
    void advance(int delta);
    void trackDraft();
    bool hasMarkedText() const;
    void showTableActions();

    Address m_address;
    QPointer<InkTextView> m_paper;
    std::shared_ptr<MarkdownPaperTable> m_table;
    MarkdownTableRowSource m_rowSource;
    QString m_original;
    QPointer<QToolButton> m_tableOptions;
    bool m_registered = false;
    bool m_finished = false;
    std::optional<Commit> m_lastCommit;
};
