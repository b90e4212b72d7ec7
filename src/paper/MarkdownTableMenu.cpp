/*
 * Connects table commands to the editor. Each entry point rescans the editor's current text and
 * finds the table by its start offset, so a menu or hit carries only the table start, row and
 * column. `apply` runs one command as a single named edit block and then restores the caret.
 * `create` builds the menu, enabling only the commands that have a `replacement` at that cell.
 */
#include "MarkdownTableMenu.h"

#include "InkTextView.h"
#include "MarkdownPaperElement.h"
#include "MarkdownPaperMarkup.h"
#include "MarkdownPaperTable.h"
#include "UndoStepNames.h"

#include <QMenu>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Only a table starting exactly at `tableStart` matches; a table that has moved gives nothing.
std::optional<MarkdownPaperMarkup::Table> tableAt(const QString &text, int tableStart)
{
    const MarkdownPaperMarkup markup(text);
    for (const MarkdownPaperMarkup::Table &table : markup.tables) {
        if (table.range.location == tableStart)
            return table;
    }
    return std::nullopt;
}

} // namespace

namespace MarkdownTableMenu {

QString sourceText(const QTextDocument &document)
{
    QString text = document.toRawText();
    // The cap of characterCount() - 1 drops any trailing character past the document's content,
    // and is 0 for an empty document. Turning paragraph separators into line feeds keeps offsets
    // equal, one for one, to the Markdown source.
    const qsizetype length = std::max(document.characterCount() - 1, 0);
    if (text.size() > length)
        text.truncate(length);
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

bool apply(InkTextView &view, int tableStart, qsizetype row, qsizetype column, MarkdownTableCommand command)
{
    if (view.isReadOnly() || view.hasMarkedText())
        return false;
    const QString text = sourceText(*view.document());
    const std::optional<MarkdownPaperMarkup::Table> table = tableAt(text, tableStart);
    if (!table)
        return false;
    const std::optional<MarkdownTableCommand::Edit> edit = command.replacement(text, *table, row, column);
    if (!edit)
        return false;

    const int caret = view.textCursor().position();
    const int tableEnd = int(table->range.end());
    const int delta = int(edit->text.size() - edit->range.length);
    // A caret before the table's end moves to the table's start, or stays where it is if already
    // before the table. A caret at or after the end shifts by the change in length. E.g. caret 50,
    // table 10 to 40, 8 characters added: the caret ends at 58.
    const int caretAfter = caret < tableEnd ? std::min(caret, int(table->range.location)) : caret + delta;

    if (view.onInteraction)
        view.onInteraction();
    // Breaking coalescing on both sides keeps this step apart from the typing around it.
    view.breakUndoCoalescing();
    QTextCursor cursor(view.document());
    cursor.setPosition(int(edit->range.location));
    cursor.setPosition(int(edit->range.end()), QTextCursor::KeepAnchor);
    const UndoStepNames::Scope named(*view.undoStepNames(), command.rawValue());
    cursor.beginEditBlock();
    cursor.insertText(edit->text);
    cursor.endEditBlock();
    QTextCursor placed(view.document());
    // characterCount() - 1 is the last position a cursor may take.
    placed.setPosition(std::clamp(caretAfter, 0, view.document()->characterCount() - 1));
    view.setTextCursor(placed);
    view.breakUndoCoalescing();
    return true;
}

std::optional<CellAt> cellAt(const PaperHit &hit, const QPointF &point)
{
    const auto element = hit.element.dynamicCast<MarkdownPaperElement>();
    if (!element)
        return std::nullopt;
    const auto *row = std::get_if<MarkdownPaperElement::Row>(&element->content());
    if (!row || !row->table)
        return std::nullopt;
    // value_or(0): a point that misses every column falls back to the first.
    return CellAt {
        int(row->table->source().range.location), row->row, row->table->column(point, hit.frame).value_or(0)};
}

QMenu *create(InkTextView &view, const PaperHit &hit, const QPointF &point, const Runner &run)
{
    const std::optional<CellAt> cell = cellAt(hit, point);
    return cell ? create(view, cell->tableStart, cell->row, cell->column, run) : nullptr;
}

QMenu *create(InkTextView &view, int tableStart, qsizetype row, qsizetype column, const Runner &run)
{
    const QString text = sourceText(*view.document());
    const std::optional<MarkdownPaperMarkup::Table> table = tableAt(text, tableStart);
    if (!table)
        return nullptr;

    // Parented to the view, so the menu is destroyed along with it.
    auto *menu = new QMenu(QStringLiteral("Table"), &view);
    QPointer<InkTextView> target(&view);
    for (const MarkdownTableCommand &command : MarkdownTableCommand::allCases()) {
        if (command.kind() == MarkdownTableCommand::columnLeft
            || command.kind() == MarkdownTableCommand::alignLeft)
            menu->addSeparator();
        QAction *action = menu->addAction(command.rawValue());
        // Enabling is judged on the text as it is now; a triggered action rescans the text before
        // it edits.
        action->setEnabled(command.replacement(text, *table, row, column).has_value());
        // Connected in the menu's context, so the handler goes when the menu does; `target` skips
        // `apply` once the view is gone.
        QObject::connect(action, &QAction::triggered, menu, [target, tableStart, row, column, command, run] {
            if (run)
                run(tableStart, row, column, command);
            else if (target)
                apply(*target, tableStart, row, column, command);
        });
    }
    return menu;
}

} // namespace MarkdownTableMenu
