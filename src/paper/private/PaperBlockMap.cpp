#include "PaperBlockMap.h"

#include "MarkdownPaperMarkup.h"

#include <algorithm>
#include <limits>

namespace {

using Markup = MarkdownPaperMarkup;

// Where an item begins, all of its ranges together: the order the markup keeps them in.
qsizetype startOf(const Markup::Marker &item)
{
    return item.inlineRange ? std::min(item.range.location, item.inlineRange->location) : item.range.location;
}
qsizetype startOf(const Markup::TaskCheckbox &item)
{
    return item.range.location;
}

// The items from a top-level block's start on, by bisection: each block's items come after those
// of the blocks above.
template<typename Item> qsizetype firstFrom(const QList<Item> &items, qsizetype position)
{
    return std::partition_point(items.cbegin(), items.cend(), [position](const Item &item) {
        return startOf(item) < position;
    }) - items.cbegin();
}

TextRange revealReach(const Markup::Marker &marker)
{
    const TextRange reach = marker.inlineRange ? *marker.inlineRange : marker.range;
    const qsizetype from = std::min(reach.location, marker.range.location);
    return TextRange {from, std::max(reach.end(), marker.range.end()) - from};
}

} // namespace

void PaperBlockMap::setText(const QString &text)
{
    m_starts.clear();
    m_starts.append(0);
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
        m_starts.append(int(at + 1));
}

std::pair<int, int> PaperBlockMap::edit(
    const QString &text, qsizetype editStart, qsizetype editEnd, qsizetype delta)
{
    const qsizetype oldEnd = editEnd - delta;
    // A block starting at s follows the line feed at s - 1: those up to the edit's start stay,
    // those whose line feed lies past the old edit move.
    const auto keptEnd = std::upper_bound(m_starts.cbegin(), m_starts.cend(), int(editStart));
    const qsizetype first = keptEnd - m_starts.cbegin();
    const qsizetype moved = std::upper_bound(keptEnd, m_starts.cend(), int(oldEnd)) - m_starts.cbegin();
    QList<int> inside;
    for (qsizetype at = text.indexOf(u'\n', editStart); at >= 0 && at < editEnd;
         at = text.indexOf(u'\n', at + 1))
        inside.append(int(at + 1));
    if (delta != 0) {
        int *starts = m_starts.data();
        for (qsizetype i = moved; i < m_starts.size(); ++i)
            starts[i] += int(delta);
    }
    if (inside.size() != moved - first) {
        m_starts.remove(first, moved - first);
        m_starts.insert(first, inside.size(), 0);
    }
    std::copy(inside.cbegin(), inside.cend(), m_starts.begin() + first);
    return {blockOf(editStart), blockOf(editEnd)};
}

template<typename RangeOf>
void PaperBlockMap::build(Index &index, qsizetype itemCount, const RangeOf &rangeOf)
{
    const qsizetype count = m_starts.size();
    // Items come mostly in text order, so the block of the previous one is the place to start
    // looking; a binary search only for jumps.
    int hint = 0;
    const auto blockOf = [this, count, &hint](qsizetype position) {
        const QList<int> &starts = m_starts;
        for (int step = 0; step < 4 && hint >= 0 && hint < count; ++step) {
            if (position < starts[hint]) {
                --hint;
            } else if (hint + 1 < count && position >= starts[hint + 1]) {
                ++hint;
            } else {
                return hint;
            }
        }
        hint = int(std::upper_bound(starts.cbegin(), starts.cend(), int(position)) - starts.cbegin()) - 1;
        hint = std::max(hint, 0);
        return hint;
    };
    // Counts the blocks of every item's range first, then fills them in item order.
    QList<std::pair<int, int>> spans(itemCount, {0, -1});
    QList<int> sizes(count + 1, 0);
    for (qsizetype i = 0; i < itemCount; ++i) {
        const TextRange range = rangeOf(i);
        if (range.length <= 0 || range.location < 0)
            continue;
        const int first = std::max(blockOf(range.location), 0);
        const int last = std::min(blockOf(range.end() - 1), int(count) - 1);
        spans[i] = {first, last};
        for (int block = first; block <= last; ++block)
            ++sizes[block + 1];
    }
    for (qsizetype block = 0; block < count; ++block)
        sizes[block + 1] += sizes[block];
    index.starts = sizes;
    // Room for blocks to come, so that a long document's first Return copies no list.
    index.starts.reserve(count + 1 + count / 64 + 16);
    index.items = QList<int>(sizes.value(count), 0);
    index.itemCount = itemCount;
    QList<int> next = sizes;
    for (qsizetype i = 0; i < itemCount; ++i) {
        for (int block = spans[i].first; block <= spans[i].second; ++block)
            index.items[next[block]++] = int(i);
    }
}

std::span<const int> PaperBlockMap::folds(qsizetype block) const
{
    const auto [from, to] = std::equal_range(m_foldBlocks.cbegin(), m_foldBlocks.cend(), int(block));
    return {m_foldItems.constData() + (from - m_foldBlocks.cbegin()), size_t(to - from)};
}

void PaperBlockMap::buildFolds(const QList<PaperFolds::Fold> &folds)
{
    QList<std::pair<int, int>> listed; // block, fold
    qsizetype tablesEnd = 0;
    // Folds come in text order (tables, then pictures), so each block is looked for from the
    // last one found, by steps that double: a search of the whole list for every fold of a long
    // document costs more than the rest of the listing.
    int hint = 0;
    const auto blockFrom = [this, &hint](qsizetype position) {
        const auto begin = m_starts.cbegin();
        if (hint >= count() || m_starts[hint] > position)
            hint = 0;
        qsizetype step = 1;
        qsizetype low = hint;
        qsizetype high = low + step;
        while (high < count() && m_starts[high] <= position) {
            low = high;
            step *= 2;
            high = low + step;
        }
        high = std::min<qsizetype>(high, count());
        hint = int(std::upper_bound(begin + low, begin + high, int(position)) - begin) - 1;
        hint = std::max(hint, 0);
        return hint;
    };
    for (qsizetype i = 0; i < folds.size(); ++i) {
        const TextRange range = folds[i].range;
        if (range.length <= 0 || range.location < 0)
            continue;
        if (i > 0 && folds[i - 1].range.location > range.location && tablesEnd == 0)
            tablesEnd = listed.size();
        const int first = blockFrom(range.location);
        const int last = std::min(blockFrom(range.end() - 1), count() - 1);
        for (int block = first; block <= last; ++block)
            listed.append({block, int(i)});
    }
    // Tables, then pictures, each in text order: two sorted runs.
    if (tablesEnd > 0)
        std::inplace_merge(listed.begin(), listed.begin() + tablesEnd, listed.end());
    if (!std::is_sorted(listed.cbegin(), listed.cend()))
        std::sort(listed.begin(), listed.end());
    m_foldBlocks.resize(listed.size());
    m_foldItems.resize(listed.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        m_foldBlocks[i] = listed[i].first;
        m_foldItems[i] = listed[i].second;
    }
}

void PaperBlockMap::index(const MarkdownPaperMarkup &markup, const QList<PaperFolds::Fold> &folds)
{
    const QList<Markup::Marker> &markers = markup.markers;
    build(m_markers, markers.size(), [&](qsizetype i) { return markers[i].range; });
    build(m_revealCandidates, markers.size(), [&](qsizetype i) { return revealReach(markers[i]); });
    buildFolds(folds);
    build(m_checkboxes, markup.checkboxes.size(), [&](qsizetype i) { return markup.checkboxes[i].range; });
}

bool PaperBlockMap::follow(
    const MarkdownPaperMarkup &markup, const QList<PaperFolds::Fold> &folds, int first, int last, int shift)
{
    const QList<Markup::Marker> &markers = markup.markers;
    const bool followed
        = follow(
              m_markers, markers, [&](qsizetype i) { return markers[i].range; }, first, last, shift)
        && follow(
            m_revealCandidates, markers, [&](qsizetype i) { return revealReach(markers[i]); }, first, last,
            shift)
        && follow(
            m_checkboxes, markup.checkboxes, [&](qsizetype i) { return markup.checkboxes[i].range; }, first,
            last, shift);
    // Folds are few, and listed tables first: they are listed anew.
    if (followed)
        buildFolds(folds);
    return followed;
}

template<typename Items, typename RangeOf>
bool PaperBlockMap::follow(
    Index &index, const Items &items, const RangeOf &rangeOf, int first, int last, int shift)
{
    const qsizetype count = m_starts.size();
    const int oldLast = last - shift;
    if (first < 0 || last >= count || oldLast < first || index.starts.size() != count - shift + 1)
        return false;
    // Items starting before the edited blocks are as they were; those starting after them are the
    // old ones, `grow` further on in the list.
    const qsizetype from = m_starts[first];
    const qsizetype kept = firstFrom(items, from);
    const qsizetype moved = last + 1 < count ? firstFrom(items, m_starts[last + 1]) : qsizetype(items.size());
    const qsizetype grow = items.size() - index.itemCount;
    const qsizetype oldMoved = moved - grow;
    if (oldMoved < kept)
        return false;

    QList<int> candidates;
    for (const int item : index.value(first)) {
        if (item < kept)
            candidates.append(item);
    }
    for (qsizetype i = kept; i < moved; ++i)
        candidates.append(int(i));
    QList<std::pair<int, int>> spans;
    spans.reserve(candidates.size());
    QList<int> sizes(last - first + 2, 0);
    for (const int item : std::as_const(candidates)) {
        const TextRange range = rangeOf(item);
        std::pair<int, int> span {0, -1};
        if (range.length > 0 && range.location >= 0) {
            span = {std::max(blockOf(range.location), first), std::min(blockOf(range.end() - 1), last)};
            for (int block = span.first; block <= span.second; ++block)
                ++sizes[block - first + 1];
        }
        spans.append(span);
    }
    for (qsizetype i = 0; i + 1 < sizes.size(); ++i)
        sizes[i + 1] += sizes[i];
    QList<int> listed(sizes.last(), 0);
    QList<int> next = sizes;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        for (int block = spans[i].first; block <= spans[i].second; ++block)
            listed[next[block - first]++] = candidates[i];
    }

    const int oldBegin = index.starts[first];
    const int oldEnd = index.starts[oldLast + 1];
    if (grow != 0) {
        int *items = index.items.data();
        for (qsizetype i = oldEnd; i < index.items.size(); ++i) {
            int &item = items[i];
            if (item >= oldMoved)
                item += int(grow);
            else if (item >= kept)
                return false; // an item of the edited blocks reaching past them
        }
    } else {
        // The numbers after stay. An item lists every block from its first to its last, so one
        // of the edited blocks reaching past them is listed in the block right after them.
        for (const int item : index.value(oldLast + 1)) {
            if (item >= kept && item < oldMoved)
                return false;
        }
    }
    const int moreItems = int(listed.size()) - (oldEnd - oldBegin);
    if (moreItems != 0) {
        int *starts = index.starts.data();
        for (qsizetype block = oldLast + 1; block < index.starts.size(); ++block)
            starts[block] += moreItems;
    }
    // In place when the counts stay, as while typing in a paragraph: a long document's lists are
    // not moved twice for nothing.
    if (moreItems != 0) {
        index.items.remove(oldBegin, oldEnd - oldBegin);
        index.items.insert(oldBegin, listed.size(), 0);
    }
    std::copy(listed.cbegin(), listed.cend(), index.items.begin() + oldBegin);
    if (last != oldLast) {
        index.starts.remove(first + 1, oldLast - first);
        index.starts.insert(first + 1, last - first, 0);
    }
    for (int block = first + 1; block <= last; ++block)
        index.starts[block] = oldBegin + sizes[block - first];
    index.itemCount = items.size();
    return true;
}
