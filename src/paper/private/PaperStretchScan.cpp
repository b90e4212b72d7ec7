#include "PaperStretchScan.h"

#include "MarkdownPaperRescan.h"
#include "PaperMarkupItems.h"
#include "PaperTextLines.h"

#include <QStringView>

#include <algorithm>

namespace {

using Markup = MarkdownPaperMarkup;
using namespace PaperMarkupItems;
using namespace PaperTextLines;

// Whether the line starting at `lineStart` opens or closes a fence: up to three spaces, then
// ``` or ~~~. Fences in containers and info strings are not told apart: this only guesses.
bool isFenceLine(const QString &text, qsizetype lineStart)
{
    qsizetype i = lineStart;
    while (i < text.size() && i - lineStart < 3 && text[i] == u' ')
        ++i;
    return QStringView(text).mid(i, 3) == u"```" || QStringView(text).mid(i, 3) == u"~~~";
}

// The start of the last fence line before `before` when the fence lines above it are odd in
// number (a fence left open there), or none.
std::optional<qsizetype> openFenceBefore(const QString &text, qsizetype before)
{
    qsizetype count = 0;
    qsizetype last = -1;
    for (const QStringView mark : {QStringView(u"```"), QStringView(u"~~~")}) {
        for (qsizetype at = text.indexOf(mark); at >= 0 && at < before; at = text.indexOf(mark, at + 3)) {
            const qsizetype line = lineStart(text, at);
            if (!isFenceLine(text, line))
                continue;
            ++count;
            last = std::max(last, line);
            at = std::max(at, nextLineStart(text, at) - 3);
        }
    }
    if (count % 2 == 0)
        return std::nullopt;
    return last;
}

// A line start at or before `at` that follows a blank line, before a heading when one is near.
qsizetype cutBefore(const QString &text, qsizetype at)
{
    if (at <= 0)
        return 0;
    const qsizetype heading = text.lastIndexOf(u"\n\n#"_qs, at);
    const qsizetype gap
        = heading >= 0 && at - heading < 16 * 1024 ? heading : text.lastIndexOf(u"\n\n"_qs, at);
    return gap < 0 ? 0 : gap + 2;
}

// A line start at or after `at` that follows a blank line, or the end.
qsizetype cutAfter(const QString &text, qsizetype at)
{
    if (at >= text.size())
        return text.size();
    const qsizetype gap = text.indexOf(u"\n\n"_qs, at);
    return gap < 0 ? text.size() : gap + 2;
}

// Drops the items from `limit` on and moves the others by `by`.
template<typename Item> void keepBefore(QList<Item> &items, qsizetype limit, qsizetype by)
{
    items.erase(std::remove_if(
                    items.begin(), items.end(), [limit](const Item &item) { return startOf(item) >= limit; }),
        items.end());
    for (Item &item : items)
        shift(item, by);
}

} // namespace

std::optional<MarkdownPaperMarkup> PaperStretchScan::around(
    const QString &text, qsizetype at, qsizetype reach, TextRange *scanned)
{
    at = std::clamp<qsizetype>(at, 0, text.size());
    qsizetype from = cutBefore(text, std::max<qsizetype>(at - reach, 0));
    if (const std::optional<qsizetype> fence = openFenceBefore(text, from))
        from = *fence;
    const qsizetype to = cutAfter(text, std::min<qsizetype>(at + reach, text.size()));
    // Text with few blank lines has no short stretch; parsed whole it would cost what the whole
    // scan does.
    if (to - from > 8 * reach)
        return std::nullopt;
    // The definitions closing the text, which a long text's references often are, are read too.
    QString source = text.mid(from, to - from);
    const qsizetype tail = definitionsAtTheEnd(text, MarkdownPaperRescan::defaultPiece);
    if (tail >= to && tail < text.size())
        source += u"\n\n"_qs + QStringView(text).mid(tail);
    Markup markup(source);
    const qsizetype limit = to - from;
    keepBefore(markup.styles, limit, from);
    keepBefore(markup.markers, limit, from);
    keepBefore(markup.checkboxes, limit, from);
    keepBefore(markup.images, limit, from);
    keepBefore(markup.tables, limit, from);
    keepBefore(markup.blocks, limit, from);
    if (markup.blocks.isEmpty() || markup.blocks.front().start != 0)
        markup.blocks.prepend(Markup::Block {});
    if (scanned)
        *scanned = TextRange {from, to - from};
    return markup;
}
