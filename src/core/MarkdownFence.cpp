#include "MarkdownFence.h"

#include "private/MarkdownText.h"

using namespace MarkdownText;

std::optional<MarkdownFence> MarkdownFence::fromMarker(QStringView marker)
{
    if (marker.size() < 3)
        return std::nullopt;
    const char16_t c = marker.front().unicode();
    if (c != u'`' && c != u'~')
        return std::nullopt;
    for (QChar ch : marker) {
        if (ch.unicode() != c)
            return std::nullopt;
    }
    return MarkdownFence(c, marker.size());
}

std::optional<MarkdownFence> MarkdownFence::delimiter(
    QStringView text, TextRange paragraph, const std::optional<MarkdownFence> &closing)
{
    if (paragraph.location < 0 || paragraph.location >= text.size() || paragraph.length < 0
        || paragraph.length > text.size() - paragraph.location)
        return std::nullopt;
    const char16_t *s = units(text);
    return delimiterLine(s + paragraph.location, s + paragraph.end(), closing);
}

std::optional<MarkdownFence> MarkdownFence::delimiterLine(
    const char16_t *p, const char16_t *end, const std::optional<MarkdownFence> &closing)
{
    if (end - p < 3)
        return std::nullopt;
    // Up to three spaces of indentation; a fourth makes the line indented code instead.
    for (int spaces = 0; spaces < 3 && p < end && *p == u' '; ++spaces)
        ++p;
    if (end - p < 3)
        return std::nullopt;
    const char16_t c = *p;
    if (c != u'`' && c != u'~')
        return std::nullopt;
    const char16_t *runEnd = p;
    while (runEnd < end && *runEnd == c)
        ++runEnd;
    const qsizetype run = runEnd - p;
    if (run < 3)
        return std::nullopt;

    if (closing) {
        if (c != closing->m_character || run < closing->m_length)
            return std::nullopt;
        for (const char16_t *q = runEnd; q < end; ++q) {
            if (*q != u' ' && *q != u'\t' && !isLineBreak(*q))
                return std::nullopt;
        }
        return MarkdownFence(c, run);
    }
    // A backtick in the info text would make the line an inline code span, not a fence.
    if (c == u'`' && findFirstOf<u'`'>(runEnd, end) != end)
        return std::nullopt;
    return MarkdownFence(c, run);
}

bool MarkdownFence::isLiteral(QStringView text, qsizetype position)
{
    if (position < 0 || position > text.size())
        return false;
    const char16_t *s = units(text);
    const qsizetype target = paragraphStart(text, position);

    // Only a line whose first character after at most three spaces is a backtick or a tilde can
    // open or close a fence, so jump from one such character to the next instead of visiting
    // every paragraph. A text without any gives no fence, which is the cheap common case.
    std::optional<MarkdownFence> open;
    const char16_t *limit = s + target;
    forEachOf<u'`', u'~'>(s, limit, [&](const char16_t *p) {
        const char16_t *lineStart = p;
        for (int spaces = 0; spaces < 3 && lineStart > s && lineStart[-1] == u' '; ++spaces)
            --lineStart;
        if (lineStart > s && !isParagraphBreak(lineStart[-1])) {
            const char16_t c = *p;
            while (p < limit && *p == c)
                ++p;
            return p;
        }
        const char16_t *lineEnd = s + paragraphEnd(text, p - s);
        if (auto fence = delimiterLine(lineStart, lineEnd, open)) {
            if (open)
                open.reset();
            else
                open = fence;
        }
        return lineEnd;
    });

    if (open)
        return true;
    const char16_t *targetEnd = s + paragraphEnd(text, target);
    return delimiterLine(s + target, targetEnd, std::nullopt).has_value();
}
