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

QString plainText(const QTextDocument &document)
{
    QString text = document.toRawText();
    const qsizetype length = std::max(document.characterCount() - 1, 0);
    if (text.size() > length)
        text.truncate(length);
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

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

bool apply(InkTextView &view, int tableStart, qsizetype row, qsizetype column, MarkdownTableCommand command)
{
    if (view.isReadOnly() || view.hasMarkedText())
        return false;
    const QString text = plainText(*view.document());
    const std::optional<MarkdownPaperMarkup::Table> table = tableAt(text, tableStart);
    if (!table)
        return false;
    const std::optional<MarkdownTableCommand::Edit> edit = command.replacement(text, *table, row, column);
    if (!edit)
        return false;

    const int caret = view.textCursor().position();
    const int tableEnd = int(table->range.end());
    const int delta = int(edit->text.size() - edit->range.length);
    const int caretAfter = caret < tableEnd ? std::min(caret, int(table->range.location)) : caret + delta;

    if (view.onInteraction)
        view.onInteraction();
    view.breakUndoCoalescing();
    QTextCursor cursor(view.document());
    cursor.setPosition(int(edit->range.location));
    cursor.setPosition(int(edit->range.end()), QTextCursor::KeepAnchor);
    const UndoStepNames::Scope named(*view.undoStepNames(), command.rawValue());
    cursor.beginEditBlock();
    cursor.insertText(edit->text);
    cursor.endEditBlock();
    QTextCursor placed(view.document());
    placed.setPosition(std::clamp(caretAfter, 0, view.document()->characterCount() - 1));
    view.setTextCursor(placed);
    view.breakUndoCoalescing();
    return true;
}

QMenu *create(InkTextView &view, const PaperHit &hit, const QPointF &point)
{
    const auto element = hit.element.dynamicCast<MarkdownPaperElement>();
    if (!element)
        return nullptr;
    const auto *row = std::get_if<MarkdownPaperElement::Row>(&element->content());
    if (!row || !row->table)
        return nullptr;
    const MarkdownPaperMarkup::Table &table = row->table->source();
    const int tableStart = int(table.range.location);
    const qsizetype rowIndex = row->row;
    const qsizetype column = row->table->column(point, hit.frame).value_or(0);
    const QString text = plainText(*view.document());

    auto *menu = new QMenu(&view);
    QPointer<InkTextView> target(&view);
    for (const MarkdownTableCommand &command : MarkdownTableCommand::allCases()) {
        if (command.kind() == MarkdownTableCommand::columnLeft
            || command.kind() == MarkdownTableCommand::alignLeft)
            menu->addSeparator();
        QAction *action = menu->addAction(command.rawValue());
        action->setEnabled(command.replacement(text, table, rowIndex, column).has_value());
        QObject::connect(action, &QAction::triggered, menu, [target, tableStart, rowIndex, column, command] {
            if (target)
                apply(*target, tableStart, rowIndex, column, command);
        });
    }
    return menu;
}

} // namespace MarkdownTableMenu
