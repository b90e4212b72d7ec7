/*
 * Builds and applies the single edits that put ready-made Markdown into the editor. block() asks
 * MarkdownSourceLines for a block boundary near the caret, rewrites the block's "\n" as the text's
 * own line break, pads it so one blank line separates it from its neighbours, and places the
 * selection inside the result; table() only formats a pipe table and goes through block().
 * editorText() yields the text these offsets refer to, and apply() writes an edit into an
 * InkTextView as its own undo step and selects the selection.
 */
#include "MarkdownInsertionEdit.h"

#include "InkTextView.h"
#include "MarkdownSourceLines.h"

#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// LF, VT, FF and CR (0x0A to 0x0D), NEL, the line separator and the paragraph separator all count
// as breaks.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The text's own line break: the first one it holds, "\n" when it has none.
QString lineBreakOf(const QString &text)
{
    // Only "\r\n", "\r" and "\n" can be chosen; other break characters are passed over.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\r')
            return i + 1 < text.size() && text.at(i + 1) == u'\n' ? QStringLiteral("\r\n")
                                                                  : QStringLiteral("\r");
        if (text.at(i) == u'\n')
            return QStringLiteral("\n");
    }
    return QStringLiteral("\n");
}

// Line breaks (a "\r\n" counting once) among the two characters before `at`, nearest first.
int breaksBefore(const QString &text, qsizetype at)
{
    // Two breaks already make a blank line, so counting stops there; a "\r\n" is tested as a pair
    // before single breaks so it counts once.
    int count = 0;
    while (count < 2 && at > 0) {
        if (text.at(at - 1) == u'\n' && at >= 2 && text.at(at - 2) == u'\r')
            at -= 2;
        else if (isLineBreak(text.at(at - 1)))
            at -= 1;
        else
            break;
        ++count;
    }
    return count;
}

// The same count looking forward from `at`.
int breaksAfter(const QString &text, qsizetype at)
{
    int count = 0;
    while (count < 2 && at < text.size()) {
        if (text.at(at) == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n')
            at += 2;
        else if (isLineBreak(text.at(at)))
            at += 1;
        else
            break;
        ++count;
    }
    return count;
}

QString tableRow(const QStringList &cells)
{
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

} // namespace

QString MarkdownInsertionEdit::editorText(const QTextDocument &document)
{
    QString text = document.toRawText();
    // characterCount() includes the closing paragraph separator; cutting to one less makes indexes
    // match the editor's cursor positions.
    const qsizetype length = std::max(document.characterCount() - 1, 0);
    if (text.size() > length)
        text.truncate(length);
    // One character replaces one, so offsets stay aligned with the document's positions.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

MarkdownInsertionEdit MarkdownInsertionEdit::block(
    const QString &block, const QString &text, qsizetype offset, const std::optional<QString> &select)
{
    // Clamped twice: the caret before the lookup and the answer after it, so `at` is a valid
    // insertion point.
    const qsizetype at = std::clamp<qsizetype>(
        MarkdownSourceLines(text).blockInsertionOffset(std::clamp<qsizetype>(offset, 0, text.size())), 0,
        text.size());
    const QString lineBreak = lineBreakOf(text);
    QString body = block;
    if (lineBreak != u"\n")
        body.replace(QLatin1Char('\n'), lineBreak);

    // After "Hi\n" one break precedes, so one more is added; at offset 0 none, as the text does
    // not start with a blank line. At the very end none follow, so two are appended.
    const QString leading = at > 0 ? lineBreak.repeated(2 - breaksBefore(text, at)) : QString();
    const QString trailing = lineBreak.repeated(2 - breaksAfter(text, at));

    MarkdownInsertionEdit edit;
    edit.range = {at, 0};
    edit.replacement = leading + body + trailing;
    // Example: text "Hi", block "- Item" and a boundary at 2 give "\n\n- Item\n\n", and "Item" at
    // 2 in the body is selected as {2 + 2 + 2, 4}.
    const qsizetype found = select ? body.indexOf(*select) : -1;
    if (found >= 0)
        edit.selection = {at + leading.size() + found, select->size()};
    else
        edit.selection = {at + edit.replacement.size(), 0};
    return edit;
}

MarkdownInsertionEdit MarkdownInsertionEdit::table(
    int rows, int columns, const QString &text, qsizetype offset)
{
    // Fewer than one column or row is raised to one, so the table keeps a header, a delimiter row
    // and a body row.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    QStringList header;
    for (int k = 1; k <= columns; ++k)
        header.append(QStringLiteral("Column %1").arg(k));
    QStringList lines {tableRow(header), tableRow(QStringList(columns, QStringLiteral("---")))};
    for (int row = 0; row < rows; ++row)
        lines.append(tableRow(QStringList(columns, QString())));
    return block(lines.join(QLatin1Char('\n')), text, offset, QStringLiteral("Column 1"));
}

QString MarkdownInsertionEdit::applied(const QString &text) const
{
    QString result = text;
    // Works on a copy, without bounds checks of its own.
    result.replace(range.location, range.length, replacement);
    return result;
}

bool MarkdownInsertionEdit::apply(InkTextView &view) const
{
    QTextDocument *document = view.document();
    const qsizetype length = std::max(document->characterCount() - 1, 0);
    // The range is checked against the text without its closing separator, matching editorText's
    // length.
    if (view.isReadOnly() || view.hasMarkedText() || range.location < 0 || range.end() > length)
        return false;
    if (view.onInteraction)
        view.onInteraction();
    // Breaking coalescing before and after, with the edit block, keeps the insertion one undo step
    // apart from typing on either side.
    view.breakUndoCoalescing();
    QTextCursor cursor(document);
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.insertText(replacement);
    cursor.endEditBlock();

    // Measured after the insertion; a selection outside the new text is skipped, leaving the caret
    // where insertText put it.
    const int last = std::max(document->characterCount() - 1, 0);
    if (selection.location >= 0 && selection.end() <= last) {
        QTextCursor selected(document);
        selected.setPosition(int(selection.location));
        selected.setPosition(int(selection.end()), QTextCursor::KeepAnchor);
        view.setTextCursor(selected);
        view.ensureCursorVisible();
    }
    view.breakUndoCoalescing();
    return true;
}
