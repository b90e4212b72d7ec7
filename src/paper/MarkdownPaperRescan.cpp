#include "MarkdownPaperRescan.h"

#include "MarkdownFence.h"

#include <QStringView>

#include <algorithm>

namespace {

using Markup = MarkdownPaperMarkup;

bool isBlank(QStringView line)
{
    return std::all_of(
        line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; });
}

// The text's lines as the parser reads them: they end at "\n", "\r" or "\r\n", and a byte-order
// mark at the start of the text is skipped, so that what follows the mark there opens blocks.
// Lines are read in order, so that the next carriage return is looked for once, not per line.
class ParsedLines {
public:
    explicit ParsedLines(const QString &text)
        : m_text(text)
    {
    }

    // Where the line from `start` ends, at `limit` at the latest.
    qsizetype end(qsizetype start, qsizetype limit)
    {
        if (m_return < start) {
            m_return = m_text.indexOf(u'\r', start);
            if (m_return < 0)
                m_return = m_text.size();
        }
        qsizetype feed = m_text.indexOf(u'\n', start);
        if (feed < 0)
            feed = m_text.size();
        return std::min({feed, m_return, limit});
    }
    // Where the line after the one ending at `end` starts.
    qsizetype next(qsizetype end) const
    {
        const bool pair = end + 1 < m_text.size() && m_text[end] == u'\r' && m_text[end + 1] == u'\n';
        return end + (pair ? 2 : 1);
    }
    QStringView line(qsizetype start, qsizetype end) const
    {
        if (start == 0 && end > 0 && m_text.front() == QChar(0xFEFF))
            start = 1;
        return QStringView(m_text).mid(start, end - start);
    }

private:
    const QString &m_text;
    qsizetype m_return = -1; // the next carriage return from where the last line was looked for
};

// The lines of [from, to).
template<typename Visit> bool eachLine(const QString &text, qsizetype from, qsizetype to, Visit visit)
{
    ParsedLines lines(text);
    qsizetype start = from;
    while (start <= to) {
        const qsizetype end = lines.end(start, to);
        if (!visit(lines.line(start, end)))
            return false;
        start = lines.next(end);
    }
    return true;
}

// A top-level bullet list item's line: "-", "*" or "+" and a blank, unindented.
bool isBulletLine(QStringView line)
{
    return line.size() >= 2 && QStringView(u"-*+").contains(line[0]) && (line[1] == u' ' || line[1] == u'\t');
}

// A line that starts or continues a plain paragraph or a top-level bullet item wherever it stands,
// and that no construct elsewhere can depend on: it starts with no indent and none of the other
// characters that open or close a block, and defines no link reference.
bool isPlainLine(QStringView line)
{
    if (isBlank(line) || isBulletLine(line))
        return true;
    const QChar first = line.front();
    if (QStringView(u"#>-*+=_`~|<:[ \t").contains(first))
        return first == u'[' && !line.contains(u"]:");
    if (first.isDigit()) {
        // An ordered list item: up to nine digits and a "." or ")".
        qsizetype digits = 0;
        while (digits < line.size() && line[digits].isDigit())
            ++digits;
        if (digits <= 9 && digits < line.size() && (line[digits] == u'.' || line[digits] == u')'))
            return false;
    }
    return true;
}

// The first line that is not blank at or after `position` (none at the end of the text).
QStringView nextContentLine(const QString &text, qsizetype position)
{
    ParsedLines lines(text);
    qsizetype start = position;
    while (start < text.size()) {
        const qsizetype end = lines.end(start, text.size());
        const QStringView line = lines.line(start, end);
        if (!isBlank(line))
            return line;
        start = lines.next(end);
    }
    return {};
}

// Whether any line of the whole text could start an HTML block, which may run over blank lines,
// or anything could define a link reference or footnote, which reaches every paragraph (a
// definition may stand inside a list item or a quote, so any "]:" counts).
bool hasFarReachingLines(const QString &text)
{
    for (qsizetype at = text.indexOf(u']'); at >= 0; at = text.indexOf(u']', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] == u':')
            return true;
    }
    ParsedLines lines(text);
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = lines.end(start, text.size());
        const QStringView line = lines.line(start, end);
        qsizetype at = 0;
        while (at < line.size() && at < 3 && line[at] == u' ')
            ++at;
        if (at < line.size() && line[at] == u'<')
            return true;
        start = lines.next(end);
    }
    return false;
}

TextRange shifted(TextRange range, qsizetype by)
{
    return {range.location + by, range.length};
}

void shift(Markup::StyledRange &item, qsizetype by)
{
    item.range = shifted(item.range, by);
}
void shift(Markup::Marker &item, qsizetype by)
{
    item.range = shifted(item.range, by);
    if (item.inlineRange)
        item.inlineRange = shifted(*item.inlineRange, by);
}
void shift(Markup::TaskCheckbox &item, qsizetype by)
{
    item.range = shifted(item.range, by);
    item.toggleRange = shifted(item.toggleRange, by);
}
void shift(Markup::Image &item, qsizetype by)
{
    item.range = shifted(item.range, by);
}
void shift(Markup::Table &item, qsizetype by)
{
    item.range = shifted(item.range, by);
    item.separator = shifted(item.separator, by);
    item.separatorSource.range = shifted(item.separatorSource.range, by);
    for (Markup::Table::Row &row : item.rows) {
        row.range = shifted(row.range, by);
        row.source.range = shifted(row.source.range, by);
    }
}

// The span an item covers, all of its ranges together.
TextRange spanOf(const Markup::StyledRange &item)
{
    return item.range;
}
TextRange spanOf(const Markup::Marker &item)
{
    if (!item.inlineRange)
        return item.range;
    const qsizetype from = std::min(item.range.location, item.inlineRange->location);
    return {from, std::max(item.range.end(), item.inlineRange->end()) - from};
}
TextRange spanOf(const Markup::TaskCheckbox &item)
{
    return item.range;
}
TextRange spanOf(const Markup::Image &item)
{
    return item.range;
}
TextRange spanOf(const Markup::Table &item)
{
    return item.range;
}

// Replaces the items of `old` inside [from, to) by `fresh` (positions from `regionStart`) and
// moves the ones after by `delta`. False when an item reaches across the region's edges or the
// items are not in the order of the regions they lie in.
template<typename Item>
bool splice(QList<Item> &items, QList<Item> fresh, qsizetype from, qsizetype to, qsizetype regionStart,
    qsizetype delta)
{
    const qsizetype size = items.size();
    qsizetype firstInside = -1;
    qsizetype firstAfter = size;
    int stage = 0; // 0 before, 1 inside, 2 after
    for (qsizetype i = 0; i < size; ++i) {
        const TextRange span = spanOf(std::as_const(items)[i]);
        int place;
        if (span.end() <= from && span.location < from)
            place = 0;
        else if (span.location >= from && span.end() <= to)
            place = 1;
        else if (span.location > to)
            place = 2;
        else
            return false;
        if (place < stage)
            return false;
        if (place == 1 && firstInside < 0)
            firstInside = i;
        if (place == 2 && stage < 2)
            firstAfter = i;
        stage = place;
    }
    // In place, so that a long document's items are moved once at most, not copied.
    const qsizetype insideStart = firstInside >= 0 ? firstInside : firstAfter;
    const qsizetype grow = fresh.size() - (firstAfter - insideStart);
    for (qsizetype i = firstAfter; i < size; ++i)
        shift(items[i], delta);
    if (grow > 0) {
        items.resize(size + grow);
        std::move_backward(items.begin() + firstAfter, items.begin() + size, items.end());
    } else if (grow < 0) {
        std::move(items.begin() + firstAfter, items.end(), items.begin() + firstAfter + grow);
        items.resize(size + grow);
    }
    for (qsizetype i = 0; i < fresh.size(); ++i) {
        shift(fresh[i], regionStart);
        items[insideStart + i] = std::move(fresh[i]);
    }
    return true;
}

// The start of the paragraph run that holds `position`: the line after the nearest blank line
// above (or the text's start).
qsizetype regionStart(const QString &text, qsizetype position)
{
    qsizetype lineStart = position > 0 ? text.lastIndexOf(u'\n', position - 1) + 1 : 0;
    while (lineStart > 0) {
        const qsizetype previousStart = lineStart >= 2 ? text.lastIndexOf(u'\n', lineStart - 2) + 1 : 0;
        if (isBlank(QStringView(text).mid(previousStart, lineStart - 1 - previousStart)))
            break;
        lineStart = previousStart;
    }
    return lineStart;
}

// The end of the paragraph run that holds `position`: the end of the line before the nearest
// blank line below (or the text's end).
qsizetype regionEnd(const QString &text, qsizetype position)
{
    qsizetype lineEnd = text.indexOf(u'\n', position);
    if (lineEnd < 0)
        return text.size();
    for (;;) {
        qsizetype nextEnd = text.indexOf(u'\n', lineEnd + 1);
        if (nextEnd < 0)
            nextEnd = text.size();
        if (isBlank(QStringView(text).mid(lineEnd + 1, nextEnd - lineEnd - 1)))
            return lineEnd;
        lineEnd = nextEnd;
        if (lineEnd == text.size())
            return lineEnd;
    }
}

// Whether `position` lies inside a fenced code block opened above it and not closed: such a block
// runs over blank lines to the end of the text. Fences nested in quotes or list items close with
// their container, which a blank line and an unindented line end.
bool insideOpenFence(const QString &text, qsizetype position)
{
    QChar fence;
    qsizetype fenceLength = 0;
    ParsedLines lines(text);
    qsizetype start = 0;
    while (start < position) {
        const qsizetype end = lines.end(start, text.size());
        const QStringView line = lines.line(start, end);
        qsizetype at = 0;
        while (at < line.size() && at < 3 && line[at] == u' ')
            ++at;
        if (at < line.size() && (line[at] == u'`' || line[at] == u'~')) {
            const QChar c = line[at];
            qsizetype run = 0;
            while (at + run < line.size() && line[at + run] == c)
                ++run;
            const QStringView rest = line.mid(at + run);
            if (fenceLength == 0) {
                if (run >= 3 && !(c == u'`' && rest.contains(u'`'))) {
                    fence = c;
                    fenceLength = run;
                }
            } else if (c == fence && run >= fenceLength && isBlank(rest)) {
                fenceLength = 0;
            }
        }
        start = lines.next(end);
    }
    return fenceLength > 0;
}

// Whether a code block opens with a fence on its first line and closes with one on its last:
// nothing written after it can move its end.
bool closedByFence(const QString &text, TextRange range)
{
    if (range.isEmpty() || range.end() > text.size())
        return false;
    const qsizetype openingEnd = text.indexOf(u'\n', range.location);
    if (openingEnd < 0 || openingEnd >= range.end())
        return false;
    const std::optional<MarkdownFence> opening
        = MarkdownFence::delimiter(text, {range.location, openingEnd - range.location});
    if (!opening)
        return false;
    qsizetype last = range.end();
    if (text[last - 1] == u'\n')
        --last;
    const qsizetype lastStart = text.lastIndexOf(u'\n', last - 1) + 1;
    return lastStart > openingEnd
        && MarkdownFence::delimiter(text, {lastStart, last - lastStart}, opening).has_value();
}

// Whether a style of the text above the region reaches past its last line into the blank lines
// before the region: how far a block such as indented code takes trailing blank lines depends on
// what follows them. A fenced block that closed does not wait for what follows.
bool reachesIntoTheGap(const Markup &markup, const QString &text, qsizetype from)
{
    qsizetype gap = from;
    while (gap > 0) {
        const qsizetype previousStart = gap >= 2 ? text.lastIndexOf(u'\n', gap - 2) + 1 : 0;
        if (!isBlank(QStringView(text).mid(previousStart, gap - 1 - previousStart)))
            break;
        gap = previousStart;
    }
    // Where a code block, a quote or a list that ends at the gap stops is reported by what comes
    // after the gap, so their neighbour is left to a full scan too.
    return std::any_of(markup.styles.begin(), markup.styles.end(), [&](const Markup::StyledRange &styled) {
        if (styled.range.location >= from)
            return false;
        const bool container
            = (std::holds_alternative<Markup::CodeBlock>(styled.style) && !closedByFence(text, styled.range))
            || std::holds_alternative<Markup::Quote>(styled.style)
            || std::holds_alternative<Markup::List>(styled.style);
        return styled.range.end() > gap || (container && styled.range.end() >= gap - 1);
    });
}

bool hasBlockStyleNear(const Markup &markup, qsizetype from, qsizetype to)
{
    // Container and code block styles that reach into the region from above, or out of it below,
    // say it lies inside them (a fence left open above runs to the end of the text).
    return std::any_of(markup.styles.begin(), markup.styles.end(), [&](const Markup::StyledRange &styled) {
        const bool block = std::holds_alternative<Markup::CodeBlock>(styled.style)
            || std::holds_alternative<Markup::Quote>(styled.style)
            || std::holds_alternative<Markup::List>(styled.style)
            || std::holds_alternative<Markup::Heading>(styled.style);
        const bool fromAbove = styled.range.location < from && styled.range.end() >= from;
        const bool outBelow = styled.range.location <= to && styled.range.end() > to + 1;
        return block && (fromAbove || outBelow);
    });
}

} // namespace

std::optional<MarkdownPaperRescan::Result> MarkdownPaperRescan::after(MarkdownPaperMarkup previous,
    const QString &before, const QString &after, qsizetype editStart, qsizetype editEnd)
{
    const qsizetype delta = after.size() - before.size();
    editStart = std::clamp<qsizetype>(editStart, 0, after.size());
    editEnd = std::clamp<qsizetype>(editEnd, editStart, after.size());
    if (editEnd - delta < editStart || editEnd - delta > before.size())
        return std::nullopt;

    const qsizetype from = regionStart(after, editStart);
    const qsizetype to = regionEnd(after, editEnd);
    const qsizetype oldTo = to - delta;
    if (oldTo < from || oldTo > before.size())
        return std::nullopt;
    // What lies outside the region must really be the same text on both sides.
    if (QStringView(before).left(from) != QStringView(after).left(from)
        || QStringView(before).mid(oldTo) != QStringView(after).mid(to))
        return std::nullopt;

    const QStringView region = QStringView(after).mid(from, to - from);
    const QStringView oldRegion = QStringView(before).mid(from, oldTo - from);
    // Bracket-heavy paragraphs are parsed under a budget that depends on the whole text. The
    // region runs from blank line to blank line, so its share of the bracket walk is what it holds.
    const qint64 walkBound
        = previous.bracketWalkBound - Markup::bracketWalk(oldRegion) + Markup::bracketWalk(region);
    if (region.count(u'[') > 256 || oldRegion.count(u'[') > 256 || walkBound > Markup::bracketWalkGranted)
        return std::nullopt;
    if (!eachLine(after, from, to, isPlainLine) || !eachLine(before, from, oldTo, isPlainLine))
        return std::nullopt;
    // Blank lines alone belong to whatever surrounds them (indented code takes them in).
    if (isBlank(region) || isBlank(QStringView(before).mid(from, oldTo - from)))
        return std::nullopt;
    // A list in the region would take in an indented line or a bullet list after the blank lines
    // below.
    const auto hasBullet = [](const QString &text, qsizetype start, qsizetype end) {
        return !eachLine(text, start, end, [](QStringView line) { return !isBulletLine(line); });
    };
    const bool list = hasBullet(after, from, to) || hasBullet(before, from, oldTo);
    if (list) {
        const QStringView next = nextContentLine(after, to);
        if (!next.isEmpty() && (next[0] == u' ' || next[0] == u'\t' || isBulletLine(next)))
            return std::nullopt;
        // Blanks on the empty lines below may continue an item.
        const qsizetype nextStart = next.isEmpty() ? after.size() : next.data() - after.data();
        const QStringView gap = QStringView(after).mid(to, nextStart - to);
        if (gap.contains(u' ') || gap.contains(u'\t'))
            return std::nullopt;
    }
    if (hasBlockStyleNear(previous, from, oldTo) || reachesIntoTheGap(previous, before, from)
        || insideOpenFence(after, from) || hasFarReachingLines(after)
        || QStringView(before).mid(from, oldTo - from).contains(u"]:"))
        return std::nullopt;

    // The region is scanned with the line feed that ends it, as it stands in the text: a list
    // item's style takes it in. Below the first line it follows a blank line, so that the parser
    // does not read its first line as the start of the input (where a byte-order mark is skipped).
    const qsizetype scanEnd = std::min(to + 1, after.size());
    const qsizetype oldScanEnd = scanEnd - delta;
    const qsizetype lead = from > 0 ? 1 : 0;
    const MarkdownPaperMarkup fresh(QString(lead, u'\n') + QStringView(after).mid(from, scanEnd - from));
    if (!fresh.tables.isEmpty())
        return std::nullopt;
    // Blocks inside list items (code, quotes, headings) may run on past the item's lines.
    const auto isBlock = [](const Markup::StyledRange &styled) {
        return std::holds_alternative<Markup::CodeBlock>(styled.style)
            || std::holds_alternative<Markup::Quote>(styled.style)
            || std::holds_alternative<Markup::Heading>(styled.style);
    };
    if (list && std::any_of(fresh.styles.begin(), fresh.styles.end(), isBlock))
        return std::nullopt;
    MarkdownPaperMarkup &result = previous;
    const qsizetype freshStart = from - lead;
    if (!splice(result.styles, fresh.styles, from, oldScanEnd, freshStart, delta)
        || !splice(result.markers, fresh.markers, from, oldScanEnd, freshStart, delta)
        || !splice(result.checkboxes, fresh.checkboxes, from, oldScanEnd, freshStart, delta)
        || !splice(result.images, fresh.images, from, oldScanEnd, freshStart, delta)
        || !splice(result.tables, fresh.tables, from, oldScanEnd, freshStart, delta))
        return std::nullopt;
    result.bracketWalkBound = walkBound;
    return Result {std::move(result), {from, to - from}};
}
