#pragma once

// Character-level helpers shared by the Markdown typing rules. They read UTF-16 code units
// straight from the text so that the rules run on every keystroke without allocating.

#include <QChar>
#include <QStringView>

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace MarkdownText {

// Paragraphs end at a line feed, a carriage return (a CR LF pair counts once) or the paragraph
// separator that the editor's document uses between blocks.
constexpr bool isParagraphBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2029;
}

constexpr bool isLineBreak(char16_t c)
{
    return isParagraphBreak(c) || c == 0x2028 || c == 0x0085;
}

// First code unit in [p, end) equal to one of Cs, or end. Documents reach megabytes and fence
// lookups walk them from the top, so this scans eight code units at a time where it can.
template<char16_t... Cs> inline const char16_t *findFirstOf(const char16_t *p, const char16_t *end)
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8));
        __m128i hitA = _mm_setzero_si128();
        __m128i hitB = _mm_setzero_si128();
        ((hitA = _mm_or_si128(hitA, _mm_cmpeq_epi16(a, _mm_set1_epi16(short(Cs))))), ...);
        ((hitB = _mm_or_si128(hitB, _mm_cmpeq_epi16(b, _mm_set1_epi16(short(Cs))))), ...);
        const unsigned mask = unsigned(_mm_movemask_epi8(hitA)) | (unsigned(_mm_movemask_epi8(hitB)) << 16);
        if (mask)
            return p + (std::countr_zero(mask) >> 1);
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (((*p == Cs) || ...))
            return p;
    }
    return end;
}

// Calls visit(p) for every code unit in [p, end) equal to one of Cs, in order. visit returns
// where to go on from (after p), or nullptr to stop. Hits within one block of sixteen are taken
// from the same comparison, so texts dense with candidates do not restart the scan per hit.
template<char16_t... Cs, typename Visit>
inline void forEachOf(const char16_t *p, const char16_t *end, Visit &&visit)
{
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8));
        __m128i hitA = _mm_setzero_si128();
        __m128i hitB = _mm_setzero_si128();
        ((hitA = _mm_or_si128(hitA, _mm_cmpeq_epi16(a, _mm_set1_epi16(short(Cs))))), ...);
        ((hitB = _mm_or_si128(hitB, _mm_cmpeq_epi16(b, _mm_set1_epi16(short(Cs))))), ...);
        unsigned mask = unsigned(_mm_movemask_epi8(hitA)) | (unsigned(_mm_movemask_epi8(hitB)) << 16);
        const char16_t *next = p + 16;
        while (mask) {
            const char16_t *resume = visit(p + (std::countr_zero(mask) >> 1));
            if (!resume)
                return;
            if (resume >= next) {
                next = resume;
                break;
            }
            const auto skipped = 2 * (resume - p);
            mask = skipped < 32 ? mask & (~0u << skipped) : 0;
        }
        p = next;
    }
#endif
    while (p < end) {
        if (((*p == Cs) || ...)) {
            p = visit(p);
            if (!p)
                return;
        } else {
            ++p;
        }
    }
}

inline const char16_t *units(QStringView text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

// Start of the paragraph that holds position (position may equal the text size). A position on
// the LF of a CR LF pair belongs to the paragraph that the pair ends.
inline qsizetype paragraphStart(QStringView text, qsizetype position)
{
    const char16_t *s = units(text);
    qsizetype start = position;
    if (start > 0 && start < text.size() && s[start] == u'\n' && s[start - 1] == u'\r')
        --start;
    while (start > 0 && !isParagraphBreak(s[start - 1]))
        --start;
    return start;
}

// End of the paragraph that starts at or before from: just after its terminator, or the text
// size when the last paragraph has none.
inline qsizetype paragraphEnd(QStringView text, qsizetype from)
{
    const char16_t *s = units(text);
    const char16_t *end = s + text.size();
    const char16_t *brk = findFirstOf<u'\n', u'\r', char16_t(0x2029)>(s + from, end);
    if (brk == end)
        return text.size();
    if (*brk == u'\r' && brk + 1 < end && brk[1] == u'\n')
        ++brk;
    return brk + 1 - s;
}

enum class CharacterClass { whitespace, punctuation, other };

inline CharacterClass classify(char32_t codePoint)
{
    if (codePoint < 0x80) {
        if (codePoint == ' ' || (codePoint >= 0x09 && codePoint <= 0x0d))
            return CharacterClass::whitespace;
        if ((codePoint >= 0x21 && codePoint <= 0x2f) || (codePoint >= 0x3a && codePoint <= 0x40)
            || (codePoint >= 0x5b && codePoint <= 0x60) || (codePoint >= 0x7b && codePoint <= 0x7e))
            return CharacterClass::punctuation;
        return CharacterClass::other;
    }
    if (QChar::isSpace(codePoint))
        return CharacterClass::whitespace;
    switch (QChar::category(codePoint)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return CharacterClass::punctuation;
    default:
        return CharacterClass::other;
    }
}

// The character that ends just before index; the start of the text counts as white space. A
// lone surrogate is neither space nor punctuation.
inline CharacterClass classBefore(QStringView text, qsizetype index)
{
    if (index <= 0)
        return CharacterClass::whitespace;
    const char16_t *s = units(text);
    const char16_t c = s[index - 1];
    if (QChar::isLowSurrogate(c) && index >= 2 && QChar::isHighSurrogate(s[index - 2]))
        return classify(QChar::surrogateToUcs4(s[index - 2], c));
    return classify(c);
}

// The character that starts at index; the end of the text counts as white space.
inline CharacterClass classAt(QStringView text, qsizetype index)
{
    if (index >= text.size())
        return CharacterClass::whitespace;
    const char16_t *s = units(text);
    const char16_t c = s[index];
    if (QChar::isHighSurrogate(c) && index + 1 < text.size() && QChar::isLowSurrogate(s[index + 1]))
        return classify(QChar::surrogateToUcs4(c, s[index + 1]));
    return classify(c);
}

} // namespace MarkdownText
