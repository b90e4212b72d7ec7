#pragma once

#include "InkPaperElement.h"
#include "MarkdownPaperCellEditor.h"
#include "MarkdownTableCommand.h"

#include <QObject>
#include <QPointer>

class InkTextView;
class PaperEditor;
class QMenu;

/// Table cells edited in place on one paper: opens a `MarkdownPaperCellEditor` over the cell a
/// click lands on, keeps it over its cell while the paper scrolls and reflows, moves on with Tab,
/// and runs the table commands, each after committing an open cell. At most one cell is open.
///
/// A commit changes the text, so a cell or table chosen before it is found again by its address,
/// shifted by the commit's change in length when it lies after the committed row, in a fresh scan
/// once the paper has been styled anew.
class MarkdownPaperCells : public QObject {
    Q_OBJECT

public:
    using Address = MarkdownPaperCellEditor::Address;

    /// Takes over the paper's table click and table menu.
    explicit MarkdownPaperCells(PaperEditor *editor);
    ~MarkdownPaperCells() override;

    /// The cells of the paper editor that holds `view`, if it has them: for commands that reach
    /// only the text view (a new table opens its first header cell).
    static MarkdownPaperCells *of(const InkTextView &view);

    MarkdownPaperCellEditor *activeCell() const { return m_active; }
    /// An open cell holds text that is not in the paper yet.
    bool hasDraft() const;
    /// Commits an open cell (giving the paper the focus back); false when the commit is refused.
    bool finishEditing();
    /// Closes an open cell without writing.
    void discardEditing();

    /// Opens the cell at `address` of the current text, scrolling its row into view; none when no
    /// such cell exists or a cell is open already.
    MarkdownPaperCellEditor *openCell(const Address &address);
    /// Opens the cell in `column` of a hit table row.
    MarkdownPaperCellEditor *openCell(const PaperHit &hit, qsizetype column);
    /// Lays the open cell and its button over the row as it is drawn now.
    void layoutActiveCell();

    /// The table menu for a cell (the caller takes it); none when no table starts there.
    QMenu *tableMenu(const Address &address);
    /// The table menu for the cell under `point` in a hit row, after committing an open cell.
    QMenu *tableMenu(const PaperHit &hit, const QPointF &point);
    /// Runs a table command on a cell, committing an open cell first.
    bool applyTableCommand(Address address, MarkdownTableCommand command);

Q_SIGNALS:
    /// An open cell began (true) or stopped (false) holding a draft.
    void draftChanged(bool drafting);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool tableClicked(const PaperHit &hit, const QPointF &point);
    void advance(int delta);
    /// Commits the open cell; `address` follows the text the commit changed.
    bool commitBefore(Address &address);
    void openSoon(const Address &address);
    std::optional<PaperHit> rowHit(const MarkdownPaperCellEditor &cell) const;

    PaperEditor *m_editor;
    QPointer<InkTextView> m_view;
    QPointer<MarkdownPaperCellEditor> m_active;
};
