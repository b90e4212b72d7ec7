/*
 * Recognises a block marker from at most the paragraph's first eleven code units. read splits off
 * the token before the first space or tab, and kindOfToken classifies it as a quote, a list or a
 * heading. The result covers the token plus that one separator.
 */
#include "MarkdownBlockPrefix.h"

#include <algorithm>

namespace {

std::optional<MarkdownBlockPrefix::Kind> kindOfToken(QStringView token)
{
    using Kind = MarkdownBlockPrefix::Kind;
    const qsizetype n = token.size();
    // A single "#" is not matched here and falls through to the heading test.
    if (n == 1) {
        switch (token.front().unicode()) {
        case u'>':
            return Kind::quote();
        case u'-':
        case u'*':
        case u'+':
            return Kind::list();
        default:
            break;
        }
    }
    // "###" gives heading 3; seven hashes or more are not a heading.
    if (n <= 6 && std::all_of(token.begin(), token.end(), [](QChar c) { return c == u'#'; }))
        return Kind::heading(int(n));
    const char16_t last = token.back().unicode();
    // "12." and "3)" are lists; a lone "." fails the length test.
    if (n >= 2 && (last == u'.' || last == u')')
        && std::all_of(token.begin(), token.end() - 1, [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return Kind::list();
    return std::nullopt;
}

} // namespace

std::optional<MarkdownBlockPrefix> MarkdownBlockPrefix::read(QStringView text, TextRange paragraph)
{
    if (paragraph.location < 0 || paragraph.location >= text.size() || paragraph.length <= 0
        || paragraph.length > text.size() - paragraph.location)
        return std::nullopt;

    // Eleven units hold a ten-unit marker plus its separator. A longer token finds no separator
    // here and gives none.
    const QStringView head = text.mid(paragraph.location, std::min<qsizetype>(paragraph.length, 11));
    qsizetype separator = 0;
    while (separator < head.size() && head[separator] != u' ' && head[separator] != u'\t')
        ++separator;
    // A separator at 0 means the paragraph starts with indentation. No separator at all, as in a
    // bare "#", also gives none.
    if (separator == 0 || separator == head.size())
        return std::nullopt;

    const auto kind = kindOfToken(head.first(separator));
    if (!kind)
        return std::nullopt;
    // Example: "## Title" gives a heading of level 2 with range length 3 and source "## ".
    const TextRange range {paragraph.location, separator + 1};
    return MarkdownBlockPrefix {*kind, range, head.first(separator + 1).toString()};
}
