/*
 * Splits one pipe-table row into cell ranges at exactly the pipes the parser splits on, and
 * records whether the trimmed row opens with a pipe and where a closing pipe sits. columnValues
 * and replacingCell work from those ranges and the stored text. replacingCell rewrites only the
 * target cell's trimmed span, or inserts new cells before the closing pipe, and then adds
 * whichever outer pipe was missing. encode makes a value fit in one cell by escaping pipes and
 * turning line breaks into "<br>".
 */
#include "MarkdownTableRowSource.h"

#include <QVarLengthArray>

namespace {

// Tab, line feed, vertical tab, form feed and space; a carriage return stays part of the cell.
constexpr bool isBlank(QChar c)
{
    return c == u' ' || (c.unicode() >= 9 && c.unicode() <= 12);
}

// The parser gives up on rows with more columns than this, so there is no table to extend.
constexpr qsizetype maximumColumns = 65535;

} // namespace

MarkdownTableRowSource::MarkdownTableRowSource(TextRange range, QString text)
    : range(range)
    , text(std::move(text))
{
    const QStringView row = this->text;
    const TextRange content = trim({0, row.size()}, row);
    // contentEnd is set even for an all-blank row, where it is 0.
    contentEnd = content.end();
    if (content.isEmpty())
        return;

    // The parser never splits a row at a pipe that directly follows a backslash, however many
    // backslashes precede it, so neither may we.
    QVarLengthArray<qsizetype, 32> pipes;
    for (qsizetype i = content.location; i < contentEnd; ++i) {
        // A pipe at the very start of the content always splits, even if a backslash lies before
        // the trimmed range.
        if (row[i] == u'|' && (i == content.location || row[i - 1] != u'\\'))
            pipes.append(i);
    }

    qsizetype first = 0;
    qsizetype last = pipes.size();
    qsizetype start = content.location;
    qsizetype end = contentEnd;
    if (!pipes.isEmpty() && pipes.front() == content.location) {
        leadingPipe = true;
        start = content.location + 1;
        first = 1;
    }
    // Requiring first < last keeps a row of just "|" from using its one pipe both as leading and
    // as trailing pipe; that row gets a single empty cell {1, 0}.
    if (first < last && pipes[last - 1] == contentEnd - 1) {
        trailingPipe = pipes[last - 1];
        end = pipes[last - 1];
        --last;
    }

    for (qsizetype i = first; i < last; ++i) {
        if (pipes[i] < start)
            continue;
        cells.append({start, pipes[i] - start});
        start = pipes[i] + 1;
    }
    // The last cell is kept even when empty. For "| a | b |" the pipes at 0, 4 and 8 give the
    // cells {1, 3} and {5, 3}.
    if (end >= start)
        cells.append({start, end - start});
}

QStringList MarkdownTableRowSource::columnValues(qsizetype minimumCount) const
{
    QStringList values;
    // Missing columns become empty strings, so callers can index up to minimumCount - 1 without
    // checking.
    values.reserve(std::max(cells.size(), minimumCount));
    for (const TextRange &cell : cells) {
        const TextRange value = trim(cell, text);
        values.append(text.mid(value.location, value.length));
    }
    while (values.size() < minimumCount)
        values.append(QString());
    return values;
}

QString MarkdownTableRowSource::replacingCell(qsizetype index, const QString &value) const
{
    // A value is placed into its cell only after encoding, so it can never split the row.
    if (index < 0 || index >= maximumColumns)
        return text;

    QString encoded = encode(value);
    QString result = text;
    const qsizetype count = cells.size();
    if (index < count) {
        const TextRange cell = cells[index];
        TextRange span = trim(cell, text);
        // For an all-blank cell such as "   ", the value goes after its first blank, turning "|
        // |" into "| x  |".
        if (span.isEmpty() && !cell.isEmpty())
            span = {cell.location + 1, 0}; // keep one blank before the value
        // A backslash right before the pipe would hide the pipe from the parser.
        if (span.end() < text.size() && text[span.end()] == u'|' && encoded.endsWith(u'\\'))
            encoded += u' ';
        result.replace(span.location, span.length, encoded);
        // A row lacking a closing pipe gets " |" after its last non-blank character.
        if (!trailingPipe)
            result = appendTrailingPipe(std::move(result));
    } else {
        // Worked example: "| a |" with index 2 has one cell and inserts "|  | x " at the pipe at
        // 4, giving "| a |  | x |".
        const qsizetype at = trailingPipe.value_or(contentEnd);
        QString insertion;
        // A blank row has no cell before the new ones to close.
        if (count > 0)
            insertion += (at == 0 || !isBlank(text[at - 1])) ? QStringLiteral(" | ") : QStringLiteral("| ");
        for (qsizetype i = count; i < index; ++i)
            insertion += QStringLiteral(" | ");
        insertion += encoded;
        insertion += u' ';
        if (!trailingPipe)
            insertion += u'|';
        result.insert(at, insertion);
    }
    if (!leadingPipe)
        result.prepend(QStringLiteral("| "));
    return result;
}

// Each line break, with CR LF counted as one, becomes "<br>". A pipe after an even number of
// backslashes (including none) gains one, so "a|b" becomes "a\|b"; a pipe after one backslash is
// kept as it is.
QString MarkdownTableRowSource::encode(const QString &value)
{
    QString encoded;
    encoded.reserve(value.size() + 8);
    qsizetype backslashes = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        switch (c) {
        case u'\r':
            if (i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
            Q_FALLTHROUGH();
        case u'\n':
        case u'\v':
        case u'\f':
        case 0x0085:
        case 0x2028:
        case 0x2029:
            encoded += QStringLiteral("<br>");
            backslashes = 0;
            continue;
        case u'|':
            if (backslashes % 2 == 0)
                encoded += u'\\';
            break;
        default:
            break;
        }
        encoded += QChar(c);
        // Only backslashes directly before a pipe count, so any other character resets the tally.
        backslashes = c == u'\\' ? backslashes + 1 : 0;
    }
    return encoded;
}

TextRange MarkdownTableRowSource::trim(TextRange range, QStringView text)
{
    qsizetype start = range.location;
    qsizetype end = range.end();
    // Both ends move inward only across blanks, and an all-blank range collapses to an empty range
    // at its end.
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return {start, end - start};
}

QString MarkdownTableRowSource::appendTrailingPipe(QString text)
{
    qsizetype end = text.size();
    // The pipe goes before trailing blanks: "| a  " becomes "| a |  ".
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    text.insert(end, QStringLiteral(" |"));
    return text;
}
