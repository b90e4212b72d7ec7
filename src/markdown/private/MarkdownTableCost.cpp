#include "MarkdownTableCost.h"

#include <cstring>
#include <limits>

namespace {

// Work granted to every text, and per byte of text. A table written out in full costs about
// columns / 2 per byte, so fully written tables up to about 2,000 columns stay affordable.
constexpr qint64 baseWork = qint64(1) << 27;
constexpr qint64 workPerByte = 1024;

struct Line {
    qsizetype start;
    qsizetype end; // content end, without the terminator
    qsizetype next;
};

Line lineAt(QByteArrayView text, qsizetype start, bool carriageReturns)
{
    qsizetype at = text.size();
    if (!carriageReturns) {
        if (const void *newline = std::memchr(text.data() + start, '\n', size_t(text.size() - start)))
            at = static_cast<const char *>(newline) - text.data();
    } else {
        at = start;
        while (at < text.size() && text[at] != '\n' && text[at] != '\r')
            ++at;
    }
    qsizetype next = at;
    if (next < text.size())
        next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
    return {start, at, next};
}

bool isBlank(QByteArrayView text, const Line &line)
{
    for (qsizetype i = line.start; i < line.end; ++i) {
        if (text[i] != ' ' && text[i] != '\t')
            return false;
    }
    return true;
}

// The columns of a delimiter row ("| :-- | --: |"), after any quote markers and indentation;
// 0 when the line is not one.
qint64 delimiterColumns(QByteArrayView text, const Line &line)
{
    qsizetype i = line.start;
    while (i < line.end && (text[i] == ' ' || text[i] == '\t' || text[i] == '>'))
        ++i;
    qint64 columns = 0;
    bool pipe = false;
    bool inCell = false;
    for (; i < line.end; ++i) {
        switch (text[i]) {
        case '|':
            pipe = true;
            inCell = false;
            break;
        case '-':
        case ':':
            if (!inCell)
                ++columns;
            inCell = true;
            break;
        case ' ':
        case '\t':
            break;
        default:
            return 0;
        }
    }
    return pipe ? columns : 0;
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    return a > std::numeric_limits<qint64>::max() - b ? std::numeric_limits<qint64>::max() : a + b;
}

} // namespace

qint64 MarkdownTableCost::work(QByteArrayView utf8)
{
    // Most texts end their lines with a line feed alone; those are split with memchr.
    // An empty view may carry no pointer at all, which memchr must never be given.
    const bool carriageReturns
        = !utf8.isEmpty() && std::memchr(utf8.data(), '\r', size_t(utf8.size())) != nullptr;
    qint64 total = 0;
    for (qsizetype start = 0; start < utf8.size();) {
        const Line line = lineAt(utf8, start, carriageReturns);
        start = line.next;
        const qint64 columns = delimiterColumns(utf8, line);
        if (columns == 0)
            continue;
        qint64 rows = 2; // the header and the delimiter row
        while (start < utf8.size()) {
            const Line row = lineAt(utf8, start, carriageReturns);
            if (isBlank(utf8, row))
                break;
            ++rows;
            start = row.next;
        }
        // A line of a text in memory has far fewer than 2^31 columns, so the square fits.
        const qint64 perRow = columns * columns;
        total = saturatingAdd(total,
            perRow > std::numeric_limits<qint64>::max() / rows ? std::numeric_limits<qint64>::max()
                                                               : perRow * rows);
    }
    return total;
}

bool MarkdownTableCost::isAffordableInAnyPart(QByteArrayView utf8)
{
    return work(utf8) <= baseWork;
}

bool MarkdownTableCost::isAffordable(QByteArrayView utf8)
{
    const qint64 budget = saturatingAdd(baseWork, workPerByte * qint64(utf8.size()));
    return work(utf8) <= budget;
}
