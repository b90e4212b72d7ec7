/*
 * Finds the checkable words of one Markdown block by building a skip flag for each character and
 * then collecting runs of word characters that are not skipped. The markup's ranges are marked
 * first, then four scanners mark code spans, HTML, link parts and URL-like tokens. The scanners
 * read only the text and only set flags, so their order does not change the result. Each candidate
 * must still pass isProseWord(), and every range is an offset into the block.
 */
#include "ProseWords.h"

#include "MarkdownPaperMarkup.h"

#include <algorithm>
#include <vector>

namespace {

using Skip = std::vector<bool>;

void mark(Skip &skip, qsizetype from, qsizetype to)
{
    // Both ends are clamped to the mask, so a range that reaches past the block is cut at the
    // block's end.
    std::fill(skip.begin() + std::clamp<qsizetype>(from, 0, qsizetype(skip.size())),
        skip.begin() + std::clamp<qsizetype>(to, 0, qsizetype(skip.size())), true);
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == QChar(0x2019);
}

qsizetype runOf(QStringView text, qsizetype at, QChar c)
{
    qsizetype end = at;
    while (end < text.size() && text[end] == c)
        ++end;
    return end - at;
}

// `code` spans on one line: a run of backticks up to the next run as long.
void markCodeSpans(QStringView text, Skip &skip)
{
    // Example "``a`b``": the opening run has length 2, the lone backtick at 4 has length 1 and is
    // stepped over, and the run at 5 matches, so characters 0 to 6 are marked. With no closing run
    // only the opening backticks are passed, and the text after them is still checked.
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] != u'`') {
            ++i;
            continue;
        }
        const qsizetype length = runOf(text, i, u'`');
        qsizetype close = i + length;
        for (; close < text.size(); ++close) {
            if (text[close] != u'`')
                continue;
            const qsizetype closing = runOf(text, close, u'`');
            if (closing == length)
                break;
            // Skips the rest of a run of the wrong length so that its tail is not taken as a
            // closing run.
            close += closing - 1;
        }
        if (close < text.size()) {
            mark(skip, i, close + length);
            i = close + length;
        } else {
            i += length;
        }
    }
}

// <tags>, <!-- comments -->, <https://autolinks> and &entities;.
void markHtml(QStringView text, Skip &skip)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar next = text[i + 1];
        // Only '<' followed by a letter, '/', '!' or '?' opens a tag, so "a < b" stays prose. A
        // '<' that is never closed marks nothing.
        if (text[i] == u'<' && (next.isLetter() || next == u'/' || next == u'!' || next == u'?')) {
            const qsizetype close = text.indexOf(u'>', i + 1);
            if (close > 0) {
                mark(skip, i, close + 1);
                i = close;
            }
        } else if (text[i] == u'&') {
            // An entity is '&', an optional '#', some letters or digits and then ';'. Example
            // "&amp;" marks five characters, while "& so" marks nothing.
            qsizetype end = i + 1;
            if (end < text.size() && text[end] == u'#')
                ++end;
            while (end < text.size() && end - i <= 32 && text[end].isLetterOrNumber())
                ++end;
            if (end < text.size() && text[end] == u';' && end > i + 1)
                mark(skip, i, end + 1);
        }
    }
}

// The closing bracket matching the opening one at `open`, or -1.
qsizetype matching(QStringView text, qsizetype open, QChar opening, QChar closing)
{
    // A backslash skips the next character, so escaped brackets do not count. The depth tracks
    // nesting, so "(a (b) c)" closes at its last ')'. The result is -1 when the brackets never
    // balance.
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            ++i;
        } else if (text[i] == opening) {
            ++depth;
        } else if (text[i] == closing && --depth == 0) {
            return i;
        }
    }
    return -1;
}

// Link destinations "](…)", reference labels "][…]", footnote labels "[^…]" and whole link
// reference definitions "[label]: destination".
void markLinkParts(QStringView text, Skip &skip)
{
    qsizetype indent = 0;
    while (indent < text.size() && indent < 4 && text[indent] == u' ')
        ++indent;
    // A reference definition is at most three spaces of indent, '[' not followed by '^', and a
    // matching ']' directly followed by ':'. The whole line is then skipped. Footnote definitions
    // are excluded here, so their text is still checked.
    if (indent < 4 && indent + 1 < text.size() && text[indent] == u'[' && text[indent + 1] != u'^') {
        const qsizetype close = matching(text, indent, u'[', u']');
        if (close > 0 && close + 1 < text.size() && text[close + 1] == u':') {
            mark(skip, 0, text.size());
            return;
        }
    }
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u']' && (text[i + 1] == u'(' || text[i + 1] == u'[')) {
            const QChar opening = text[i + 1];
            const qsizetype close = matching(text, i + 1, opening, opening == u'(' ? u')' : u']');
            if (close > 0) {
                // Only the part from the '(' or '[' after ']' is marked, so in "[word](url)" the
                // link text "word" is still checked.
                mark(skip, i + 1, close + 1);
                i = close;
            }
        } else if (text[i] == u'[' && text[i + 1] == u'^') {
            // A footnote label runs to the first ']' and is marked whole, caret included.
            const qsizetype close = text.indexOf(u']', i + 2);
            if (close > 0)
                mark(skip, i, close + 1);
        }
    }
}

bool isTokenBreak(QChar c)
{
    return c.isSpace() || c == u'<' || c == u'>' || c == u'(' || c == u')' || c == u'[' || c == u']'
        || c == u'"' || c == u'*' || c == u'`';
}

// URLs, e-mail addresses, paths and dotted names: tokens no dictionary knows.
void markUrls(QStringView text, Skip &skip)
{
    for (qsizetype start = 0; start < text.size();) {
        if (isTokenBreak(text[start])) {
            ++start;
            continue;
        }
        qsizetype end = start;
        while (end < text.size() && !isTokenBreak(text[end]))
            ++end;
        const QStringView token = text.mid(start, end - start);
        bool joined = token.contains(u"://") || token.startsWith(u"www.", Qt::CaseInsensitive);
        for (qsizetype i = 1; !joined && i + 1 < token.size(); ++i) {
            const QChar c = token[i];
            joined = (c == u'.' || c == u'/' || c == u'\\' || c == u'@') && isWordCharacter(token[i - 1])
                && isWordCharacter(token[i + 1]);
        }
        if (joined)
            mark(skip, start, end);
        start = end;
    }
}

bool isProseWord(QStringView word)
{
    int letters = 0;
    bool lower = false;
    for (const QChar c : word) {
        if (c.isDigit() || c == u'_' || c.isNumber())
            return false;
        if (c.isLetter()) {
            ++letters;
            // Any letter that is not upper case, including a letter with no case, counts as lower.
            lower = lower || !c.isUpper();
        }
    }
    // Acronyms are not in dictionaries: "NASA", "HTML".
    return letters > 0 && (lower || letters < 2);
}

} // namespace

namespace ProseWords {

QList<TextRange> inBlock(QStringView text, const QList<TextRange> &notProse)
{
    Skip skip(text.size(), false);
    for (const TextRange &range : notProse)
        mark(skip, range.location, range.end());
    markCodeSpans(text, skip);
    markHtml(text, skip);
    markLinkParts(text, skip);
    markUrls(text, skip);

    QList<TextRange> words;
    for (qsizetype i = 0; i < text.size();) {
        if (skip[i] || !isWordCharacter(text[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        // An apostrophe continues a word only before an unskipped letter, so "don't" is one word
        // and "dogs'" ends before the apostrophe.
        while (i < text.size() && !skip[i]
            && (isWordCharacter(text[i])
                || (isApostrophe(text[i]) && i + 1 < text.size() && !skip[i + 1] && text[i + 1].isLetter())))
            ++i;
        const QStringView word = text.mid(start, i - start);
        if (isProseWord(word))
            words.append({start, i - start});
    }
    return words;
}

QList<TextRange> notProse(const MarkdownPaperMarkup &markup, TextRange span)
{
    using Markup = MarkdownPaperMarkup;
    QList<TextRange> ranges;
    // Clips each range to the span and makes it relative to the span's start. Example: span
    // {100,20} and range {95,10} give {0,5}.
    const auto add = [&](TextRange range) {
        const qsizetype from = std::max(range.location, span.location);
        const qsizetype to = std::min(range.end(), span.end());
        if (from < to)
            ranges.append({from - span.location, to - from});
    };
    for (const Markup::StyledRange &styled : markup.styles) {
        // Of the styles, only code blocks and code-flagged emphasis count as not prose.
        if (std::holds_alternative<Markup::CodeBlock>(styled.style))
            add(styled.range);
        else if (const auto *emphasis = std::get_if<Markup::Emphasis>(&styled.style);
                 emphasis && emphasis->flags.contains(TextEmphasis::code))
            add(styled.range);
    }
    for (const Markup::Marker &marker : markup.markers)
        add(marker.range);
    for (const Markup::Table &table : markup.tables)
        add(table.range);
    for (const Markup::Image &image : markup.images)
        add(image.range);
    for (const Markup::TaskCheckbox &box : markup.checkboxes)
        add(box.range);
    return ranges;
}

} // namespace ProseWords
