#include "InkLineRevisions.h"

#include <QVarLengthArray>

#include <algorithm>
#include <limits>

namespace {

// Stylings of a block kept for its lines to be drawn from their pictures again: the one before
// syntax was revealed, the one before that, and those foreseen for the next caret moves.
constexpr qsizetype keptStylings = 6;
// How many blocks keep earlier stylings.
constexpr qsizetype keptStylingBlocks = 64;

// The revision of the line that came out as `mark` in an earlier styling of the block's text;
// none when no line did.
quint64 earlierRevision(const InkBlockData &data, const InkBlockData::Line &mark)
{
    // One character of context either side, as for the lines a change leaves alone.
    const int from = mark.start - 1;
    const int to = mark.start + mark.length + 1;
    for (const InkBlockData::Styling &styling : data.earlier) {
        const auto old = std::find_if(styling.lines.cbegin(), styling.lines.cend(),
            [&](const InkBlockData::Line &line) { return line.start == mark.start; });
        if (old != styling.lines.cend() && old->drawnAs(mark)
            && InkLineRevisions::sameFormatsOver(styling.formats, data.ownFormats, from, to))
            return old->revision;
    }
    return 0;
}

} // namespace

bool InkLineRevisions::sameFormatsOver(
    const QList<QTextLayout::FormatRange> &a, const QList<QTextLayout::FormatRange> &b, int from, int to)
{
    const auto next = [&](const QList<QTextLayout::FormatRange> &list, qsizetype &at) {
        for (; at < list.size(); ++at) {
            const QTextLayout::FormatRange &range = list[at];
            if (range.length > 0 && range.start < to && range.start + range.length > from)
                return &list[at++];
        }
        return static_cast<const QTextLayout::FormatRange *>(nullptr);
    };
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        const QTextLayout::FormatRange *x = next(a, i);
        const QTextLayout::FormatRange *y = next(b, j);
        if (!x || !y)
            return !x && !y;
        if (std::max(x->start, from) != std::max(y->start, from)
            || std::min(x->start + x->length, to) != std::min(y->start + y->length, to)
            || !(x->format == y->format))
            return false;
    }
}

void InkLineRevisions::mark(InkBlockData &data, const QTextLayout &layout, qreal lineSpacing)
{
    const QList<InkBlockData::Line> before = std::move(data.lines);
    QList<InkBlockData::Line> lines;
    lines.reserve(layout.lineCount());
    // A line is as before when it holds the same text, in the same formats, in the same place:
    // away from the change, found among the old lines where the change moved it.
    const bool known = data.change == InkBlockData::Change::span && !data.hasElements;
    qreal top = std::numeric_limits<qreal>::max();
    qreal bottom = std::numeric_limits<qreal>::lowest();
    QVarLengthArray<bool, 16> kept(before.size(), false);
    qsizetype hint = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        InkBlockData::Line mark {InkLineShape::of(line, layout.textOption().textDirection()), 0};
        const int end = mark.start + mark.length;
        // One character of context either side: shaping and wrapping look that far.
        if (known && (end < data.changedFrom - 1 || mark.start > data.changedTo + 1)) {
            const int oldStart = mark.start < data.changedFrom ? mark.start : mark.start - data.shift;
            while (hint < before.size() && before[hint].start < oldStart)
                ++hint;
            if (hint < before.size()) {
                const InkBlockData::Line &old = before[hint];
                if (old.start == oldStart && old.drawnAs(mark)) {
                    mark.revision = old.revision;
                    kept[hint] = true;
                }
            }
        }
        if (mark.revision == 0) {
            mark.revision = data.hasElements ? 0 : earlierRevision(data, mark);
            if (mark.revision == 0)
                mark.revision = ++m_revision;
            const qreal reach = InkLineShape::inkMargins(mark.height).height();
            top = std::min(top, mark.position.y() - reach);
            bottom = std::max(bottom, mark.position.y() + mark.height + lineSpacing + reach);
        }
        lines.append(mark);
    }
    // Lines that are gone leave their place to be painted over.
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!kept[i]) {
            const qreal reach = InkLineShape::inkMargins(before[i].height).height();
            top = std::min(top, before[i].position.y() - reach);
            bottom = std::max(bottom, before[i].position.y() + before[i].height + lineSpacing + reach);
        }
    }
    data.lines = std::move(lines);
    data.change = InkBlockData::Change::none;
    data.changedTop = top <= bottom ? top : 0;
    data.changedBottom = top <= bottom ? bottom : 0;
}

void InkLineRevisions::keepStyling(
    const QTextBlock &block, InkBlockData &data, const QList<QTextLayout::FormatRange> &next)
{
    // Foreseen styles come and go several times at one caret: each is kept once, the newest.
    data.earlier.removeIf([&](const InkBlockData::Styling &kept) { return kept.formats == data.ownFormats; });
    data.earlier.prepend({data.ownFormats, data.lines});
    if (data.earlier.size() > keptStylings) {
        // The style being set is the one most worth keeping; the oldest other one makes room.
        const auto last = std::find_if(data.earlier.crbegin(), data.earlier.crend(),
            [&](const InkBlockData::Styling &kept) { return kept.formats != next; });
        data.earlier.removeAt(data.earlier.size() - 1 - (last - data.earlier.crbegin()));
    }
    if (const std::optional<QTextBlock> old
        = InkBlockRuns::keepAmong(m_blocksWithStylings, block, keptStylingBlocks)) {
        if (InkBlockData *oldData = InkBlockRuns::data(*old))
            oldData->earlier = {};
    }
}
