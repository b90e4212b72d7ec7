/*
 * Turns a block's character formats into runs by cutting its text at every fragment and
 * style-range boundary, merging the document's own format with the paper styles over each stretch,
 * and splicing in any input-method preedit text. The other functions map positions between block
 * text and layout text around the preedit, carry style ranges across an edit, find the span whose
 * look may have changed after one, and keep a bounded queue of blocks that hold something. The
 * functions share no state: `runsOf` reads the runs kept in a block's `InkBlockData` and falls
 * back to `resolve`.
 */
#include "InkBlockRuns.h"

#include "InkAttribute.h"

#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace InkBlockRuns {

namespace {

// The checks run in order: a non-null paper element, then hidden, then a replacement unit in
// 1..0xFFFF. A replacement outside that range falls through to plain text. `*element` is written
// whenever the property exists, even when it holds a null element.
InkRun::Kind kindOf(const QTextCharFormat &format, char16_t *replacement, InkPaperElementPointer *element)
{
    if (format.hasProperty(InkAttribute::paperElement)) {
        *element = format.property(InkAttribute::paperElement).value<InkPaperElementPointer>();
        if (*element)
            return InkRun::Kind::element;
    }
    if (format.hasProperty(InkAttribute::hiddenGlyph))
        return InkRun::Kind::hidden;
    if (format.hasProperty(InkAttribute::replacementGlyph)) {
        const int unit = format.intProperty(InkAttribute::replacementGlyph);
        if (unit > 0 && unit <= 0xFFFF) {
            *replacement = char16_t(unit);
            return InkRun::Kind::replacement;
        }
    }
    return InkRun::Kind::text;
}

} // namespace

InkPaperElementPointer elementOf(const QTextCharFormat &format)
{
    return format.hasProperty(InkAttribute::paperElement)
        ? format.property(InkAttribute::paperElement).value<InkPaperElementPointer>()
        : InkPaperElementPointer();
}

// Any user data on a block is taken to be `InkBlockData`.
InkBlockData *data(const QTextBlock &block)
{
    return static_cast<InkBlockData *>(block.userData());
}

const InkBlockStyle &style(const QTextBlock &block)
{
    // Blocks without data get this static empty style, so the returned reference stays valid after
    // the call.
    static const InkBlockStyle none;
    const InkBlockData *blockData = data(block);
    return blockData ? blockData->style : none;
}

QList<InkRun> resolve(const QTextBlock &block, bool composable)
{
    // `QTextBlock::length()` counts the block's trailing separator, which no run covers.
    const int length = block.length() - 1;
    const QList<QTextLayout::FormatRange> &styles = style(block).formats;

    struct Fragment {
        int start;
        int end;
        QTextCharFormat format;
    };
    QList<Fragment> fragments;
    // Seeding with 0 and `length` covers the whole text even with no fragments or styles. Style
    // bounds are clamped into it, so with length 10 and a style over 3..7 the cuts are 0, 3, 7,
    // 10.
    QList<int> cuts {0, length};
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int start = fragment.position() - block.position();
        fragments.append({start, start + fragment.length(), fragment.charFormat()});
        cuts.append(start);
    }
    for (const QTextLayout::FormatRange &range : styles) {
        cuts.append(std::clamp(range.start, 0, length));
        cuts.append(std::clamp(range.start + range.length, 0, length));
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    // The styles over each stretch between cuts, swept from left to right and kept in their own
    // order (later ones win).
    QList<int> byStart(styles.size());
    // Styles are visited by start, with negative starts counted as 0. The stable sort keeps equal
    // starts in their list order.
    std::iota(byStart.begin(), byStart.end(), 0);
    std::stable_sort(byStart.begin(), byStart.end(),
        [&](int a, int b) { return std::max(styles[a].start, 0) < std::max(styles[b].start, 0); });
    qsizetype nextStyle = 0;
    QVarLengthArray<int, 8> covering;
    struct Merged {
        qsizetype fragment;
        QVarLengthArray<int, 8> styles;
        QTextCharFormat format;
    };
    std::vector<Merged> merged;

    QList<InkRun> runs;
    qsizetype fragment = 0;
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
        const int start = cuts[i];
        const int end = cuts[i + 1];
        // Fragments never overlap and each cut falls on one's edge, so stepping past those ending
        // at or before `start` finds the fragment holding the stretch.
        while (fragment + 1 < fragments.size() && fragments[fragment].end <= start)
            ++fragment;
        // Styles that end before this stretch's end are dropped. `covering` stays sorted by style
        // index, so merging follows the list order and later styles win.
        covering.erase(std::remove_if(covering.begin(), covering.end(),
                           [&](int index) { return styles[index].start + styles[index].length < end; }),
            covering.end());
        // A style that has begun joins only if it reaches the stretch's end; one already over is
        // passed by for good.
        while (nextStyle < byStart.size() && styles[byStart[nextStyle]].start <= start) {
            const int index = byStart[nextStyle++];
            if (styles[index].start + styles[index].length >= end)
                covering.insert(std::upper_bound(covering.begin(), covering.end(), index), index);
        }
        // Syntax repeats the same few looks: a look merged once is shared by every stretch with
        // the same fragment and equal styles over it.
        const auto same = [&](const Merged &m) {
            // A cached look matches on the same fragment and covering styles equal index by index,
            // either the same style or an equal format.
            return m.fragment == fragment && m.styles.size() == covering.size()
                && std::equal(m.styles.begin(), m.styles.end(), covering.begin(),
                    [&](int a, int b) { return a == b || styles[a].format == styles[b].format; });
        };
        const auto known = std::find_if(merged.cbegin(), merged.cend(), same);
        QTextCharFormat format;
        if (known != merged.cend()) {
            format = known->format;
        } else {
            // `fragments` is empty only for an empty block, which then takes the block's own
            // character format.
            format = fragment < fragments.size() ? fragments[fragment].format : block.charFormat();
            for (const int index : covering)
                format.merge(styles[index].format);
            // The cache holds at most 16 looks; stretches past that are merged afresh.
            if (merged.size() < 16)
                merged.push_back({fragment, covering, format});
        }
        InkRun run {start, end - start, InkRun::Kind::text, format, 0, {}};
        run.kind = kindOf(format, &run.replacement, &run.element);
        InkRun *previous = runs.isEmpty() ? nullptr : &runs.last();
        // Neighbouring stretches of the same kind, replacement and format join into one run.
        // Element runs never join, so each element keeps a run of its own.
        if (previous && previous->kind == run.kind && run.kind != InkRun::Kind::element
            && previous->replacement == run.replacement && previous->format == run.format) {
            previous->length += run.length;
        } else {
            runs.append(run);
        }
    }

    // Returning here leaves `block.layout()` untouched.
    if (!composable)
        return runs;
    const QTextLayout *layout = block.layout();
    const int preeditLength = int(layout->preeditAreaText().size());
    if (preeditLength == 0)
        return runs;
    const int preedit = layout->preeditAreaPosition();
    QList<InkRun> shifted;
    QTextCharFormat preeditFormat = block.charFormat();
    for (const InkRun &run : runs) {
        // A run straddling the preedit position is split around the preedit text: run 2..8 with
        // preedit at 5, length 3, becomes 2..5 and 8..11.
        if (run.start < preedit && run.end() > preedit) {
            InkRun before = run;
            before.length = preedit - run.start;
            InkRun after = run;
            after.start = preedit + preeditLength;
            after.length = run.end() - preedit;
            shifted.append(before);
            shifted.append(after);
        } else {
            InkRun moved = run;
            if (run.start >= preedit)
                moved.start += preeditLength;
            shifted.append(moved);
        }
        // The preedit takes the format of the last run starting before it, or the block's format
        // when the preedit is at 0.
        if (run.start < preedit)
            preeditFormat = run.format;
    }
    InkRun composed {preedit, preeditLength, InkRun::Kind::preedit, preeditFormat, 0, {}};
    // The preedit run goes before the first run starting at or after its position, keeping the
    // list in order.
    const auto at = std::find_if(
        shifted.begin(), shifted.end(), [&](const InkRun &run) { return run.start >= preedit; });
    shifted.insert(at, composed);
    return shifted;
}

QList<InkRun> runsOf(const QTextBlock &block)
{
    const InkBlockData *blockData = data(block);
    // Kept runs are reused only while the last one ends at the text length plus the preedit
    // length; an empty list or a changed length resolves again.
    if (blockData && !blockData->runs.isEmpty()
        && blockData->runs.last().end() == block.length() - 1 + block.layout()->preeditAreaText().size())
        return blockData->runs;
    return resolve(block);
}

int toLayout(const QTextLayout *layout, int position)
{
    if (!layout)
        return position;
    const int length = int(layout->preeditAreaText().size());
    // A position exactly at the preedit stays put, so with preedit at 4, length 2, position 4
    // stays 4 and 5 becomes 7.
    if (length > 0 && position > layout->preeditAreaPosition())
        return position + length;
    return position;
}

int fromLayout(const QTextLayout *layout, int position)
{
    if (!layout)
        return position;
    const int length = int(layout->preeditAreaText().size());
    const int preedit = layout->preeditAreaPosition();
    if (length == 0 || position <= preedit)
        return position;
    // With preedit at 4, length 2: layout 5 maps to 4, and 6 and 7 map to 4 and 5.
    return position >= preedit + length ? position - length : preedit;
}

std::optional<QTextBlock> keepAmong(QQueue<QTextBlock> &blocks, const QTextBlock &block, qsizetype count)
{
    // Removing first keeps a block listed once; only the oldest is given back, and only when the
    // queue is over `count`.
    blocks.removeOne(block);
    blocks.enqueue(block);
    if (blocks.size() <= count)
        return std::nullopt;
    return blocks.dequeue();
}

void shiftFormats(QList<QTextLayout::FormatRange> &formats, int position, int removed, int added)
{
    // A start inside the removed text moves past the added text, and an end inside it moves to
    // `position`. Range 3..6 with 2 units added at 3 becomes 5..8, but with them added at 4 it
    // becomes 3..8. A range whose text was all removed maps to an empty span and is dropped.
    const int removedEnd = position + removed;
    const auto mapStart = [&](int p) {
        if (p < position)
            return p;
        return p >= removedEnd ? p - removed + added : position + added;
    };
    const auto mapEnd = [&](int p) {
        if (p <= position)
            return p;
        return p >= removedEnd ? p - removed + added : position;
    };
    QList<QTextLayout::FormatRange> kept;
    kept.reserve(formats.size());
    for (QTextLayout::FormatRange range : formats) {
        const int start = mapStart(range.start);
        const int end = mapEnd(range.start + range.length);
        if (end <= start)
            continue;
        range.start = start;
        range.length = end - start;
        kept.append(range);
    }
    formats = kept;
}

std::optional<std::pair<int, int>> changedSpan(const QList<QTextLayout::FormatRange> &before,
    const QList<QTextLayout::FormatRange> &after, const Edit &edit)
{
    // The bounds start inverted, so when nothing is added `from > to` gives none.
    int from = std::numeric_limits<int>::max();
    int to = std::numeric_limits<int>::min();
    const auto add = [&](int start, int end) {
        from = std::min(from, start);
        to = std::max(to, end);
    };
    const bool edited = edit.removed > 0 || edit.added > 0;
    const int shift = edit.added - edit.removed;
    // The inserted text always counts as changed. An edit that only removes still marks its
    // position.
    if (edited)
        add(edit.position, edit.position + edit.added);

    // Ranges are matched in order, the way the styler writes them; a range out of place counts
    // as changed, which costs a repaint at most.
    constexpr qsizetype window = 8;
    qsizetype next = 0;
    for (const QTextLayout::FormatRange &range : before) {
        int start = range.start;
        int end = range.start + range.length;
        // A range ending after the edit point that the removed text reaches into counts as changed
        // over its shifted extent, and so does a range holding a pure insertion. Ranges wholly
        // after the edit are compared at their shifted places.
        if (edited && end > edit.position) {
            if (start < edit.position + edit.removed) {
                // The edit reaches into the range.
                add(std::min(start, edit.position), std::max(end + shift, edit.position + edit.added));
                continue;
            }
            start += shift;
            end += shift;
        }
        qsizetype found = -1;
        // Only the next 8 ranges of `after` are searched, so a range found further on counts as
        // changed.
        for (qsizetype j = next; j < std::min(next + window, after.size()); ++j) {
            const QTextLayout::FormatRange &candidate = after[j];
            if (candidate.start == start && candidate.length == end - start
                && candidate.format == range.format) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            add(start, end);
            continue;
        }
        // Ranges of `after` skipped over to reach the match are new, so they count as changed.
        for (qsizetype j = next; j < found; ++j)
            add(after[j].start, after[j].start + after[j].length);
        next = found + 1;
    }
    // Ranges of `after` that nothing matched are new as well.
    for (qsizetype j = next; j < after.size(); ++j)
        add(after[j].start, after[j].start + after[j].length);
    if (from > to)
        return std::nullopt;
    return std::pair(from, to);
}

} // namespace InkBlockRuns
