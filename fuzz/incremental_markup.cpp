// Random edits to a Markdown text, each followed by an incremental rescan: whenever the rescan
// answers, its markup is exactly what a full scan of the edited text gives.
#include "MarkdownPaperRescan.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Snippets an edit inserts, picked by a byte; the others insert the byte itself.
const char16_t *const pieces[] = {u"\n", u"\n\n", u"\r\n", u"\r", u"\uFEFF", u"# ", u"- ", u"1. ", u"> ",
    u"```", u"~~~", u"    ", u"  ", u"[", u"]", u"](u)", u"[x]", u"[x]: /u", u"[^1]", u"[^1]: n", u"[^2]",
    u"\n\n[^2]: n\n", u"*", u"**", u"_", u"`", u"|", u"|-|-|", u"===", u"---", u"<div>", u"<!--", u"-->",
    u"[ ] ", u"é", u"\U0001F600", u"![p](q)", u"www.a.org"};
constexpr std::size_t pieceCount = sizeof(pieces) / sizeof(pieces[0]);

} // namespace

// The input is a start text up to the first zero byte, then edits of four bytes each: where,
// how many to remove, and what to insert.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::size_t split = 0;
    while (split < size && data[split] != 0)
        ++split;
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(split));
    if (text.size() > 2000)
        return 0;
    MarkdownPaperMarkup markup(text);
    for (std::size_t i = split + 1; i + 4 <= size; i += 4) {
        const qsizetype at = text.isEmpty() ? 0 : (data[i] | data[i + 1] << 8) % (text.size() + 1);
        const qsizetype removed = std::min<qsizetype>(data[i + 2] % 8, text.size() - at);
        const std::uint8_t what = data[i + 3];
        const QString added = what < pieceCount ? QString::fromUtf16(pieces[what])
                                                : QString(QChar(char16_t(what < 0x20 ? u'a' : what)));
        const QString before = text;
        text.replace(at, removed, added);
        const MarkdownPaperMarkup full(text);
        std::optional<MarkdownPaperRescan::Result> quick
            = MarkdownPaperRescan::after(markup, before, text, at, at + added.size());
        if (quick && !(quick->markup == full))
            std::abort();
        markup = quick ? std::move(quick->markup) : full;
    }
    return 0;
}
