/*
 * Scans one line by index, forward from a start or backward from its end, and returns positions or
 * lengths within that line. Only space and tab count as blanks. `isSetextUnderlineLine` and
 * `closingFence` use `containerPrefix` to find where the quote markers and indentation end.
 */
#include "MarkdownLinePatterns.h"

namespace MarkdownLinePatterns {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype skipBlanks(QStringView line, qsizetype i)
{
    while (i < line.size() && isBlank(line[i]))
        ++i;
    return i;
}

qsizetype skipBlanksBack(QStringView line, qsizetype i, qsizetype floor)
{
    while (i > floor && isBlank(line[i - 1]))
        --i;
    return i;
}

} // namespace

std::optional<Match> headingPrefix(QStringView line, qsizetype from)
{
    qsizetype i = from;
    while (i < line.size() && line[i] == u'#')
        ++i;
    const qsizetype hashes = i - from;
    // Seven or more hashes are not a heading, and neither is zero.
    if (hashes < 1 || hashes > 6)
        return std::nullopt;
    // At the end of the line no blank is needed, so "##" alone matches with length 2.
    if (i < line.size()) {
        if (!isBlank(line[i]))
            return std::nullopt;
        i = skipBlanks(line, i);
    }
    return Match {from, i - from};
}

std::optional<Match> headingSuffix(QStringView line, qsizetype from)
{
    if (from < 0 || from > line.size())
        return std::nullopt;
    // Read from the right: trailing blanks, the closing hashes, and the blanks that must precede
    // them. The leftmost match starts where that blank run starts.
    qsizetype j = skipBlanksBack(line, line.size(), from);
    const qsizetype hashEnd = j;
    while (j > from && line[j - 1] == u'#')
        --j;
    // Trailing blanks with no hashes before them are no closing sequence.
    if (j == hashEnd)
        return std::nullopt;
    const qsizetype hashStart = j;
    j = skipBlanksBack(line, j, from);
    // A blank must come before the hashes, so "Title#" has no suffix. So does a hash run that
    // reaches `from`. For "# Title ##" from 2, the hashes end at 10 and start at 8, and the blank
    // gives a match of {7, 3}.
    if (j == hashStart)
        return std::nullopt;
    return Match {j, line.size() - j};
}

std::optional<Match> setextUnderline(QStringView line)
{
    qsizetype j = skipBlanksBack(line, line.size(), 0);
    // `j == 0` means the line is empty or all blanks.
    if (j == 0 || (line[j - 1] != u'=' && line[j - 1] != u'-'))
        return std::nullopt;
    const QChar mark = line[j - 1];
    // Only the last run of one mark is taken, so "=-" yields just "-". The match may start
    // mid-line, and callers check where it starts.
    while (j > 0 && line[j - 1] == mark)
        --j;
    return Match {j, line.size() - j};
}

bool isSetextUnderlineLine(QStringView line)
{
    const qsizetype start = containerPrefix(line);
    const std::optional<Match> underline = setextUnderline(line);
    // `containerPrefix` takes every leading blank and ">". Equal starts mean nothing else comes
    // before the run.
    return underline && underline->start == start;
}

std::optional<qsizetype> quotePrefix(QStringView line)
{
    // Take every "blanks > optional-blank" group, then give back what the look-ahead needs: the
    // last group's optional blank, or else the whole last group.
    qsizetype end = -1;
    qsizetype previousEnd = -1;
    bool endsWithBlank = false;
    qsizetype i = 0;
    for (;;) {
        qsizetype j = skipBlanks(line, i);
        if (j >= line.size() || line[j] != u'>')
            break;
        ++j;
        endsWithBlank = j < line.size() && isBlank(line[j]);
        if (endsWithBlank)
            ++j;
        previousEnd = end;
        end = j;
        i = j;
    }
    // For "> a" the result is 2. For "> " it is 1, keeping the blank as the following character.
    // For ">>" it is 1, and for ">" there is no match.
    if (end < 0)
        return std::nullopt;
    if (end < line.size())
        return end;
    if (endsWithBlank)
        return end - 1;
    if (previousEnd >= 0)
        return previousEnd;
    return std::nullopt;
}

std::optional<qsizetype> listPrefix(QStringView line, qsizetype from)
{
    if (from < 0 || from >= line.size())
        return std::nullopt;
    qsizetype i = from;
    const QChar first = line[i];
    if (first == u'-' || first == u'+' || first == u'*') {
        ++i;
    } else {
        while (i < line.size() && isDigit(line[i]))
            ++i;
        const qsizetype digits = i - from;
        // A line of digits alone fails on `i >= line.size()`. Ten digits are refused.
        if (digits < 1 || digits > 9 || i >= line.size() || (line[i] != u'.' && line[i] != u')'))
            return std::nullopt;
        ++i;
    }
    const qsizetype end = skipBlanks(line, i);
    // The marker needs a blank after it, so "-" at line end and "-x" are no list items.
    if (end == i)
        return std::nullopt;
    return end - from;
}

std::optional<qsizetype> taskPrefix(QStringView line, qsizetype from)
{
    if (from < 0 || from + 3 > line.size())
        return std::nullopt;
    const QChar mark = line[from + 1];
    if (line[from] != u'[' || (mark != u' ' && mark != u'x' && mark != u'X') || line[from + 2] != u']')
        return std::nullopt;
    const qsizetype end = skipBlanks(line, from + 3);
    if (end == from + 3)
        return std::nullopt;
    return end - from;
}

std::optional<Match> closingFence(QStringView line, QChar fence)
{
    const qsizetype start = containerPrefix(line);
    qsizetype i = start;
    while (i < line.size() && line[i] == fence)
        ++i;
    // The fence needs at least three characters, followed only by blanks.
    if (i - start < 3 || skipBlanks(line, i) != line.size())
        return std::nullopt;
    return Match {start, line.size() - start};
}

qsizetype containerPrefix(QStringView line)
{
    qsizetype i = 0;
    // Takes any mix of blanks and ">", so ">  > " is all prefix.
    while (i < line.size() && (isBlank(line[i]) || line[i] == u'>'))
        ++i;
    return i;
}

} // namespace MarkdownLinePatterns
