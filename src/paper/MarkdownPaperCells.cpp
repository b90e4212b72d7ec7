/*
 * Keeps at most one in-place cell editor open over a table cell of the paper. The view's table
 * click and table menu callbacks lead into tableClicked and tableMenu. A click either refocuses
 * the open cell, commits it and reopens the target on the next event loop turn, or opens the hit
 * cell at once. Since a commit rewrites the text, an address chosen before it is shifted in
 * commitBefore and resolved again by openCell(Address) from a fresh markup scan. Scrolling, layout
 * updates and viewport resizes all call layoutActiveCell, which places the editor and its actions
 * button over the row as drawn now; m_active is cleared when its editor finishes.
 */
#include "MarkdownPaperCells.h"

#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "MarkdownPaperElement.h"
#include "MarkdownPaperMarkup.h"
#include "MarkdownPaperTable.h"
#include "MarkdownTableMenu.h"
#include "PaperEditor.h"
#include "PaperEditorCoordinator.h"
#include "WendleLetterStrike.h"

#include <QEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace {

// Yields a row only for a MarkdownPaperElement holding a Row whose table is set; pictures,
// delimiter rows and rows without a table give null, so callers may use row->table directly.
const MarkdownPaperElement::Row *rowOf(const PaperHit &hit)
{
    const auto *element = dynamic_cast<const MarkdownPaperElement *>(hit.element.data());
    if (!element)
        return nullptr;
    const auto *row = std::get_if<MarkdownPaperElement::Row>(&element->content());
    return row && row->table ? row : nullptr;
}

} // namespace

// The editor is made the QObject parent, which is what of() relies on when it looks for a direct
// child of the PaperEditor.
MarkdownPaperCells::MarkdownPaperCells(PaperEditor *editor)
    : QObject(editor)
    , m_editor(editor)
    , m_view(editor->textView())
{
    InkTextView *view = m_view;
    view->onTableClick
        = [this](const PaperHit &hit, const QPointF &point) { return tableClicked(hit, point); };
    view->tableMenu = [this](const PaperHit &hit, const QPointF &point) { return tableMenu(hit, point); };
    // The open cell follows its row when the paper scrolls, reflows or changes size.
    connect(
        view->verticalScrollBar(), &QScrollBar::valueChanged, this, &MarkdownPaperCells::layoutActiveCell);
    connect(
        view->inkLayout(), &QAbstractTextDocumentLayout::update, this, &MarkdownPaperCells::layoutActiveCell);
    connect(view->inkLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        &MarkdownPaperCells::layoutActiveCell);
    // The filter lets viewport resizes reach eventFilter, so the open cell follows size changes
    // too.
    view->viewport()->installEventFilter(this);
}

MarkdownPaperCells::~MarkdownPaperCells()
{
    // m_view is a QPointer: the callbacks are cleared only while the view still exists, so it
    // never calls into this object after its destruction.
    if (m_view) {
        m_view->onTableClick = nullptr;
        m_view->tableMenu = nullptr;
    }
}

// Climbs from the view's parent to the nearest PaperEditor; null when there is no such ancestor or
// it has no MarkdownPaperCells as a direct child.
MarkdownPaperCells *MarkdownPaperCells::of(const InkTextView &view)
{
    QObject *editor = view.parent();
    while (editor && !qobject_cast<PaperEditor *>(editor))
        editor = editor->parent();
    return editor ? editor->findChild<MarkdownPaperCells *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool MarkdownPaperCells::hasDraft() const
{
    // An editor that has finished but is still held in m_active counts as having no draft.
    return m_active && !m_active->isFinished() && m_active->hasDraft();
}

bool MarkdownPaperCells::finishEditing()
{
    // With no open cell there is nothing to refuse, so this succeeds.
    return !m_active || m_active->commitEditing();
}

void MarkdownPaperCells::discardEditing()
{
    if (m_active)
        m_active->discardEditing();
}

bool MarkdownPaperCells::tableClicked(const PaperHit &hit, const QPointF &point)
{
    // A point that lies on no cell returns false.
    const std::optional<MarkdownTableMenu::CellAt> cell = MarkdownTableMenu::cellAt(hit, point);
    if (!cell)
        return false;
    Address target {cell->tableStart, cell->row, cell->column};
    if (m_active) {
        // Clicking the cell already open only gives it the focus back, with no commit.
        if (m_active->address() == target) {
            m_active->setFocus(Qt::MouseFocusReason);
            return true;
        }
        // The commit changes the text under the row that was hit: open the target once the paper
        // has been styled anew, found again by its address.
        if (commitBefore(target))
            openSoon(target);
        // Reports the click as taken even when the commit is refused; the open cell then stays as
        // it was.
        return true;
    }
    // With nothing open, the hit row is still current, so the cell opens at once.
    return openCell(hit, cell->column) != nullptr;
}

// Moves address.table only when the table starts strictly after the commit point. Example: a
// commit at 100 that adds 5 characters turns a table at 300 into 305, while a table at 50, or one
// starting at 100, keeps its start.
bool MarkdownPaperCells::commitBefore(Address &address)
{
    if (!m_active)
        return true;
    MarkdownPaperCellEditor *cell = m_active;
    // A refused commit leaves `address` untouched, and each caller gives up on false.
    if (!cell->commitEditing())
        return false;
    const std::optional<MarkdownPaperCellEditor::Commit> commit = cell->lastCommit();
    if (commit && address.table > commit->at)
        address.table += int(commit->delta);
    return true;
}

// A zero timer runs the open after the paper has been styled anew; the timer's context object
// drops it if this object is destroyed, and it is also skipped when the view is gone or has lost
// the focus.
void MarkdownPaperCells::openSoon(const Address &address)
{
    QTimer::singleShot(0, this, [this, address] {
        if (m_view && m_view->hasFocus())
            openCell(address);
    });
}

// Steps `delta` cells in row order across every row, header included. Example: 3 columns, row 1
// column 2 and Tab (delta 1) give target 1*3+2+1 = 6, which is row 2 column 0.
void MarkdownPaperCells::advance(int delta)
{
    MarkdownPaperCellEditor *cell = m_active;
    if (!cell)
        return;
    const Address at = cell->address();
    const qsizetype columns = cell->table()->source().columnCount();
    const qsizetype rows = cell->table()->source().rows.size();
    const qsizetype target = at.row * columns + at.column + delta;
    if (!cell->commitEditing())
        return;
    // Tab in the last cell and Shift+Tab in the first commit and close.
    if (columns < 1 || target < 0 || target >= rows * columns)
        return;
    openSoon({at.table, target / columns, target % columns});
}

MarkdownPaperCellEditor *MarkdownPaperCells::openCell(const Address &address)
{
    InkTextView *view = m_view;
    // A window is needed because opening ends by checking the window's focus widget.
    if (m_active || !view || !view->window())
        return nullptr;
    // The table's rows are drawn from the styling of the text as it is now.
    m_editor->coordinator()->flushUpdate();
    // The text is scanned afresh and the table is found by its start offset; if several match, the
    // last one wins.
    const MarkdownPaperMarkup markup(MarkdownTableMenu::sourceText(*view->document()));
    const MarkdownPaperMarkup::Table *table = nullptr;
    for (const MarkdownPaperMarkup::Table &each : markup.tables) {
        if (each.range.location == address.table)
            table = &each;
    }
    if (!table || address.row < 0 || address.row >= table->rows.size() || address.column < 0
        || address.column >= table->columnCount())
        return nullptr;
    const int rowStart = int(table->rows[address.row].range.location);
    std::optional<PaperHit> hit = view->inkLayout()->paperElementAt(rowStart);
    if (!hit)
        return nullptr;
    QScrollBar *bar = view->verticalScrollBar();
    const int height = view->viewport()->height();
    // The row frame is in document coordinates, compared with the visible span of the scroll bar.
    // Example: a viewport 600 high and a row centred at y 2000 set the value to 1700. The element
    // is then looked up again for its new frame.
    if (hit->frame.top() < bar->value() || hit->frame.bottom() > bar->value() + height) {
        bar->setValue(int(hit->frame.center().y()) - height / 2);
        hit = view->inkLayout()->paperElementAt(rowStart);
    }
    const MarkdownPaperElement::Row *row = hit ? rowOf(*hit) : nullptr;
    // The drawn element must show the same row index the scan found, otherwise nothing opens.
    if (!row || row->row != address.row)
        return nullptr;
    return openCell(*hit, address.column);
}

MarkdownPaperCellEditor *MarkdownPaperCells::openCell(const PaperHit &hit, qsizetype column)
{
    InkTextView *view = m_view;
    const MarkdownPaperElement::Row *row = rowOf(hit);
    // A null cellRect means the drawn row has no such column.
    if (m_active || !view || !view->window() || !row || !row->table->cellRect(column, hit.frame))
        return nullptr;

    auto *cell = new MarkdownPaperCellEditor(view, row->table, row->row, column, view->viewport());
    // m_active is set before layoutActiveCell, which reads it.
    m_active = cell;
    cell->onAdvance = [this](int delta) { advance(delta); };
    cell->tableActionsMenu = [this, cell] { return tableMenu(cell->address()); };
    connect(cell, &MarkdownPaperCellEditor::draftChanged, this, &MarkdownPaperCells::draftChanged);
    // Clearing only when m_active is still this editor keeps an older editor's finish from
    // dropping a newer one.
    connect(cell, &MarkdownPaperCellEditor::finished, this, [this, cell] {
        if (m_active == cell)
            m_active = nullptr;
    });
    layoutActiveCell();
    cell->show();
    cell->tableActionsButton()->show();
    // Letters struck into the cell fly over it.
    view->letterStrike()->raise();
    cell->setFocus(Qt::MouseFocusReason);
    // When the focus does not land on the editor, it is deleted and nothing stays open without the
    // focus.
    if (view->window()->focusWidget() != cell) {
        m_active = nullptr;
        delete cell;
        return nullptr;
    }
    // The cell's whole text starts selected.
    cell->selectAll();
    return cell;
}

std::optional<PaperHit> MarkdownPaperCells::rowHit(const MarkdownPaperCellEditor &cell) const
{
    // Finds the element at the start of the editor's row in its table's source, so the cell is
    // placed by the current layout rather than a stored frame.
    const MarkdownPaperMarkup::Table &table = cell.table()->source();
    if (!m_view || cell.address().row >= table.rows.size())
        return std::nullopt;
    const std::optional<PaperHit> hit
        = m_view->inkLayout()->paperElementAt(int(table.rows[cell.address().row].range.location));
    return hit && rowOf(*hit) ? hit : std::nullopt;
}

void MarkdownPaperCells::layoutActiveCell()
{
    MarkdownPaperCellEditor *cell = m_active;
    if (!cell || cell->isFinished() || !m_view)
        return;
    const std::optional<PaperHit> hit = rowHit(*cell);
    if (!hit)
        return;
    // The cell rectangle is in document coordinates; the scroll offset below turns it into
    // viewport coordinates, inset by one pixel on each side.
    const std::optional<QRectF> rect = rowOf(*hit)->table->cellRect(cell->address().column, hit->frame);
    if (!rect)
        return;
    const QPointF scroll(m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value());
    QRect frame = rect->adjusted(1, 1, -1, -1).translated(-scroll).toAlignedRect();
    // A draft longer than the drawn cell grows the editor downwards.
    const int wanted = int(std::ceil(cell->document()->size().height())) + 2 * cell->frameWidth();
    frame.setHeight(std::max(frame.height(), wanted));
    if (cell->geometry() != frame)
        cell->setGeometry(frame);

    const QRectF row = hit->frame.translated(-scroll);
    QToolButton *button = cell->tableActionsButton();
    // The button sits 6 pixels right of the row but never closer than 25 to the viewport's right
    // edge, and its top is 11 above the row's centre.
    const qreal x = std::min(qreal(m_view->viewport()->width() - 25), row.right() + 6);
    button->move(int(x), int(row.center().y() - 11));
    button->raise();
}

// Each command chosen from the menu goes through applyTableCommand, which commits an open cell
// first.
QMenu *MarkdownPaperCells::tableMenu(const Address &address)
{
    if (!m_view)
        return nullptr;
    return MarkdownTableMenu::create(*m_view, address.table, address.row, address.column,
        [this](int table, qsizetype row, qsizetype column, MarkdownTableCommand command) {
            applyTableCommand({table, row, column}, command);
        });
}

QMenu *MarkdownPaperCells::tableMenu(const PaperHit &hit, const QPointF &point)
{
    const std::optional<MarkdownTableMenu::CellAt> cell = MarkdownTableMenu::cellAt(hit, point);
    if (!cell)
        return nullptr;
    Address address {cell->tableStart, cell->row, cell->column};
    // A refused commit shows no menu, and a successful one leaves the address pointing at the
    // shifted table.
    if (!commitBefore(address))
        return nullptr;
    return tableMenu(address);
}

bool MarkdownPaperCells::applyTableCommand(Address address, MarkdownTableCommand command)
{
    // Commands are refused on a read-only view and while input method text is being composed.
    if (!m_view || m_view->isReadOnly() || m_view->hasMarkedText())
        return false;
    if (!commitBefore(address))
        return false;
    return MarkdownTableMenu::apply(*m_view, address.table, address.row, address.column, command);
}

bool MarkdownPaperCells::eventFilter(QObject *watched, QEvent *event)
{
    // Only resizes of the viewport relayout the cell; every event is still passed on.
    if (event->type() == QEvent::Resize && m_view && watched == m_view->viewport())
        layoutActiveCell();
    return QObject::eventFilter(watched, event);
}
