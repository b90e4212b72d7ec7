/*
 * Converts a page's text and emphasis runs to Markdown and back. Both directions walk the text
 * with forEachLine, which splits lines, tracks an open code fence and skips block prefixes, so
 * emphasis is written and read only in the same styled region of each line. Writing wraps each
 * run's part of that region in Markdown markers when the run has one simple flag and boundaries on
 * both sides, otherwise in inline HTML tags, and escapes the body. Reading turns the delimiter
 * pairs MarkdownShortcut reports into open and close events, counts nesting per flag, drops the
 * delimiters and unescapes styled text to build the runs of a new page.
 */
#include "PageMarkdown.h"

#include "MarkdownBlockPrefix.h"
#include "MarkdownFence.h"
#include "MarkdownShortcut.h"
#include "UnicodeText.h"
#include "private/MarkdownText.h"

#include <QDateTime>
#include <QList>
#include <QUuid>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Line terminators as the platform's line ranges know them; a CR LF pair ends one line.
bool isLineTerminator(char16_t unit)
{
    return unit == u'\n' || unit == u'\r' || unit == 0x0085 || unit == 0x2028 || unit == 0x2029;
}

struct Line {
    qsizetype start = 0;
    qsizetype contentsEnd = 0; // just before the terminator
    qsizetype end = 0; // just after the terminator
    TextRange styled; // where emphasis may stand; empty on fence and code lines
};

// Calls visit(const Line &) for every line of text, carrying the open fence from line to line,
// so that both directions agree on which characters may carry emphasis.
template<typename Visit> void forEachLine(const QString &text, Visit &&visit)
{
    std::optional<MarkdownFence> open;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype contentsEnd = start;
        while (contentsEnd < text.size() && !isLineTerminator(text[contentsEnd].unicode()))
            ++contentsEnd;
        qsizetype end = contentsEnd;
        if (end < text.size()) {
            // A CR directly followed by LF is one two-unit terminator; any other terminator is one
            // unit, and the next line starts just past it.
            const bool crlf = text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n';
            end += crlf ? 2 : 1;
        }

        Line line {start, contentsEnd, end, {start, 0}};
        // A fence delimiter opens a fence when none is open and closes the open one otherwise;
        // delimiter lines and lines inside a fence keep an empty styled region.
        if (auto fence = MarkdownFence::delimiter(text, {start, end - start}, open)) {
            open = open ? std::nullopt : fence;
        } else if (!open && !text.sliced(start, contentsEnd - start).startsWith(QLatin1String("    "))
            && !(contentsEnd > start && text[start] == u'\t')) {
            TextRange region {start, contentsEnd - start};
            // Nested prefixes, such as a quote holding a list item, are all skipped.
            while (auto prefix = MarkdownBlockPrefix::read(text, region))
                region = {prefix->range.end(), region.end() - prefix->range.end()};
            line.styled = region;
        }
        visit(line);
        start = end;
    }
}

// Positions before the start or past the end count as boundaries, so a run at either edge of the
// text can use plain markers.
bool isBoundary(const QString &text, qsizetype index)
{
    if (index < 0 || index >= text.size())
        return true;
    const char16_t unit = text[index].unicode();
    switch (unit) {
    case u'.':
    case u',':
    case u';':
    case u':':
    case u'!':
    case u'?':
    case u'(':
    case u')':
        return true;
    default:
        return UnicodeText::isWhiteSpace(unit);
    }
}

// Markdown-significant ASCII gets a backslash, and <, > and & become entities so they are not read
// as HTML; unescape reverses both. Example: "a*b<c" gives "a\*b&lt;c".
QString escaped(QStringView core)
{
    QString result;
    result.reserve(core.size() + core.size() / 4);
    for (QChar c : core) {
        switch (c.unicode()) {
        case u'*':
        case u'[':
        case u'\\':
        case u']':
        case u'_':
        case u'`':
        case u'|':
        case u'~':
            result.append(u'\\').append(c);
            break;
        case u'<':
            result.append(QLatin1String("&lt;"));
            break;
        case u'>':
            result.append(QLatin1String("&gt;"));
            break;
        case u'&':
            result.append(QLatin1String("&amp;"));
            break;
        default:
            result.append(c);
        }
    }
    return result;
}

// The fence is one backtick longer than the longest backtick run inside, so no inner run can close
// it; a core that starts or ends with a backtick gets one padding space each side. Example: "`x"
// gives "`` `x ``".
QString codeSpan(QStringView core)
{
    qsizetype longest = 0;
    qsizetype current = 0;
    for (QChar c : core) {
        current = c == u'`' ? current + 1 : 0;
        longest = std::max(longest, current);
    }
    const QString fence(longest + 1, u'`');
    const QString pad = core.startsWith(u'`') || core.endsWith(u'`') ? QStringLiteral(" ") : QString();
    return fence + pad + core + pad + fence;
}

struct Tag {
    TextEmphasis flag;
    QLatin1String name;
};

// The order fixes nesting: openings follow it and closings are prepended, so bold and italic give
// <strong><em>…</em></strong>.
const std::array<Tag, 4> tags {{
    {TextEmphasis::bold, QLatin1String("strong")},
    {TextEmphasis::italic, QLatin1String("em")},
    {TextEmphasis::underline, QLatin1String("u")},
    {TextEmphasis::strikethrough, QLatin1String("del")},
}};

// Unicode punctuation and symbols, as the emphasis rules read them.
bool isPunctuationOrSymbol(char32_t codePoint)
{
    return MarkdownText::classify(codePoint) == MarkdownText::CharacterClass::punctuation;
}

struct DelimiterEvent {
    qsizetype location;
    qsizetype length;
    TextEmphasis emphasis;
    int delta;
};

// Each reported construct becomes an opening event (+1) covering its opening delimiter and a
// closing event (-1) covering its closing delimiter; equal locations keep their report order.
QList<DelimiterEvent> delimiterEvents(const QString &text, TextRange region)
{
    QList<DelimiterEvent> events;
    if (region.isEmpty())
        return events;
    MarkdownShortcut::scan(text, region, true, [&](const MarkdownShortcut &found) {
        qsizetype openEnd = found.contentRange.location;
        qsizetype closeStart = found.contentRange.end();
        if (found.emphasis == TextEmphasis::code && found.contentRange.length > 1) {
            // "`` `a` ``": one space just inside each fence belongs to the fence.
            const QStringView content
                = QStringView(text).sliced(found.contentRange.location, found.contentRange.length);
            // Content made only of spaces keeps all of them, matching codeSpan, which adds padding
            // only around a backtick.
            const bool padded = content.front() == u' ' && content.back() == u' '
                && std::any_of(content.begin(), content.end(), [](QChar c) { return c != u' '; });
            if (padded) {
                ++openEnd;
                --closeStart;
            }
        }
        events.append({found.range.location, openEnd - found.range.location, found.emphasis, +1});
        events.append({closeStart, found.range.end() - closeStart, found.emphasis, -1});
    });
    std::stable_sort(events.begin(), events.end(),
        [](const DelimiterEvent &a, const DelimiterEvent &b) { return a.location < b.location; });
    return events;
}

// Indexes the per-flag depth counters in page().
constexpr std::array<TextEmphasis, 5> flags {TextEmphasis::bold, TextEmphasis::italic,
    TextEmphasis::underline, TextEmphasis::strikethrough, TextEmphasis::code};

} // namespace

QString PageMarkdown::markdownText(const Page &page)
{
    const QString &text = page.text();
    const QList<TextFormatRun> runs = page.formatting();
    // With no runs the text comes back verbatim; unstyled text is never escaped in any case.
    if (runs.isEmpty() || text.isEmpty())
        return text;

    QString result;
    result.reserve(text.size() + runs.size() * 8);
    qsizetype next = 0;
    forEachLine(text, [&](const Line &line) {
        qsizetype copied = line.start;
        // next carries over between lines: a run crossing a line break is written as one span per
        // line, each clipped to that line's styled region, and the parts outside it are copied
        // plainly.
        while (next < runs.size() && runs[next].location < line.end) {
            const TextFormatRun &run = runs[next];
            const qsizetype runEnd = run.location + run.length;
            const qsizetype from = std::max<qsizetype>(run.location, line.styled.location);
            const qsizetype to = std::min<qsizetype>(runEnd, line.styled.end());
            if (from < to) {
                result.append(QStringView(text).sliced(copied, from - copied));
                result.append(span(text, from, to - from, run.emphasis));
                copied = to;
            }
            if (runEnd > line.end)
                break; // the rest of the run belongs to the next line
            ++next;
        }
        // Text between spans, block prefixes and the terminator are copied verbatim.
        result.append(QStringView(text).sliced(copied, line.end - copied));
    });
    return result;
}

QString PageMarkdown::span(const QString &text, qsizetype location, qsizetype length, TextEmphasis emphasis)
{
    const QStringView piece = QStringView(text).sliced(location, length);
    qsizetype coreStart = 0;
    while (coreStart < piece.size() && UnicodeText::isWhiteSpace(piece[coreStart].unicode()))
        ++coreStart;
    // A piece made only of white space gets no markers. Otherwise markers hug the core: " bold "
    // becomes " **bold** ".
    if (coreStart == piece.size())
        return piece.toString();
    qsizetype coreEnd = piece.size();
    // No lower bound is needed: the check above proves a non-space unit exists.
    while (UnicodeText::isWhiteSpace(piece[coreEnd - 1].unicode()))
        --coreEnd;
    const QStringView core = piece.sliced(coreStart, coreEnd - coreStart);

    QString opening;
    QString closing;
    // Boundaries are tested around the whole piece, including its outer white space, not around
    // the core.
    const bool bounded = isBoundary(text, location - 1) && isBoundary(text, location + length);
    if (bounded && emphasis == TextEmphasis::bold) {
        opening = closing = QStringLiteral("**");
    } else if (bounded && emphasis == TextEmphasis::italic) {
        opening = closing = QStringLiteral("*");
    } else if (bounded && emphasis == TextEmphasis::strikethrough) {
        opening = closing = QStringLiteral("~~");
    } else {
        for (const Tag &tag : tags) {
            if (emphasis.contains(tag.flag)) {
                opening += u'<';
                opening += tag.name;
                opening += u'>';
                closing.prepend(QStringLiteral("</%1>").arg(tag.name));
            }
        }
    }

    // Code gets a backtick fence around the raw core; all other text is escaped.
    const QString body = emphasis.contains(TextEmphasis::code) ? codeSpan(core) : escaped(core);
    return piece.first(coreStart).toString() + opening + body + closing + piece.sliced(coreEnd).toString();
}

// A backslash before punctuation or a symbol is dropped; before anything else, or at the end, it
// stays. A surrogate pair after it is read as one code point.
QString PageMarkdown::unescape(const QString &text)
{
    if (!text.contains(u'\\') && !text.contains(u'&'))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            result.append(text[i]);
            continue;
        }
        char32_t next = text[i + 1].unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(next) && i + 2 < text.size() && text[i + 2].isLowSurrogate()) {
            next = QChar::surrogateToUcs4(text[i + 1], text[i + 2]);
            width = 2;
        }
        if (!isPunctuationOrSymbol(next))
            result.append(u'\\');
        result.append(QStringView(text).sliced(i + 1, width));
        i += width;
    }
    result.replace(QLatin1String("&lt;"), QLatin1String("<"));
    result.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // &amp; is replaced last so each entity is decoded once: "&amp;lt;" becomes "&lt;", not "<".
    result.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return result;
}

Page PageMarkdown::page(const QString &markdown)
{
    QString output;
    output.reserve(markdown.size());
    QList<TextFormatRun> runs;

    forEachLine(markdown, [&](const Line &line) {
        qsizetype cursor = line.start;
        TextEmphasis style;
        // Style and depths are per line, so a delimiter left unclosed cannot style the following
        // lines.
        std::array<int, flags.size()> depth {};
        for (const DelimiterEvent &event : delimiterEvents(markdown, line.styled)) {
            // Delimiters never overlap for the constructs the scan reports; should one ever
            // start inside text already taken, leave it rather than read backwards.
            if (event.location < cursor)
                continue;
            if (event.location > cursor) {
                QString piece = markdown.sliced(cursor, event.location - cursor);
                // Styled non-code text is unescaped; code and unstyled text are copied verbatim,
                // mirroring what markdownText escapes.
                if (!style.isEmpty() && !style.contains(TextEmphasis::code))
                    piece = unescape(piece);
                const qsizetype at = output.size();
                output.append(piece);
                if (!style.isEmpty()) {
                    TextFormatRun *last = runs.isEmpty() ? nullptr : &runs.last();
                    // Text with the same style directly after the last run extends it instead of
                    // starting a new run.
                    if (last && last->emphasis == style && last->location + last->length == at)
                        last->length += piece.size();
                    else
                        runs.append({at, piece.size(), style});
                }
            }
            // The style is rebuilt from the depths after each event: "**a *b* c**" gives "a "
            // bold, "b" bold and italic, " c" bold.
            style = {};
            for (std::size_t i = 0; i < flags.size(); ++i) {
                if (event.emphasis.contains(flags[i]))
                    depth[i] += event.delta;
                if (depth[i] != 0)
                    style.insert(flags[i]);
            }
            // Moving past the delimiter drops it from the output.
            cursor = event.location + event.length;
        }
        output.append(QStringView(markdown).sliced(cursor, line.end - cursor));
    });

    // Each call gives a fresh identity, with both dates set to the current UTC time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return Page(QUuid::createUuid(), now, now, output, runs);
}
