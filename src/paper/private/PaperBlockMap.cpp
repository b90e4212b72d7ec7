#include "PaperBlockMap.h"

#include "MarkdownPaperMarkup.h"

void PaperBlockMap::setText(const QString &text)
{
    m_starts.clear();
    m_starts.append(0);
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
        m_starts.append(int(at + 1));
}

void PaperBlockMap::index(const MarkdownPaperMarkup &markup, const QList<PaperFolds::Fold> &folds)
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
    const auto build = [&](Index &index, qsizetype itemCount, const auto &rangeOf) {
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
        index.items = QList<int>(sizes.value(count), 0);
        QList<int> next = sizes;
        for (qsizetype i = 0; i < itemCount; ++i) {
            for (int block = spans[i].first; block <= spans[i].second; ++block)
                index.items[next[block]++] = int(i);
        }
    };
    const QList<MarkdownPaperMarkup::Marker> &markers = markup.markers;
    build(m_markers, markers.size(), [&](qsizetype i) { return markers[i].range; });
    build(m_revealCandidates, markers.size(), [&](qsizetype i) {
        const MarkdownPaperMarkup::Marker &marker = markers[i];
        const TextRange reach = marker.inlineRange ? *marker.inlineRange : marker.range;
        const qsizetype from = std::min(reach.location, marker.range.location);
        return TextRange {from, std::max(reach.end(), marker.range.end()) - from};
    });
    build(m_folds, folds.size(), [&](qsizetype i) { return folds[i].range; });
    build(m_checkboxes, markup.checkboxes.size(), [&](qsizetype i) { return markup.checkboxes[i].range; });
}
