#pragma once

#include "PaperFolds.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <span>

class MarkdownPaperMarkup;

/// The blocks of the styled text: where each starts, and which markers, folds and checkboxes
/// touch each, so that styling a block or moving the caret looks at a handful of items however
/// long the document is. The items are listed per block in flat lists: a list per block of a long
/// document costs more to make at every keystroke than the rest of the styling.
class PaperBlockMap {
public:
    /// Finds where the blocks of `text` start; the lists of items wait for `index()`.
    void setText(const QString &text);
    /// Lists the markup's markers and checkboxes and the folds by the blocks they touch.
    void index(const MarkdownPaperMarkup &markup, const QList<PaperFolds::Fold> &folds);

    /// Follows an edit of [`editStart`, `editEnd`) of `text`, which was `delta` shorter there:
    /// the blocks before stay, those after move, those inside are found again. Gives the edited
    /// blocks, now. The lists of items wait for `follow()`.
    std::pair<int, int> edit(const QString &text, qsizetype editStart, qsizetype editEnd, qsizetype delta);
    /// Brings the lists up to date after `edit()` and a scan of the markup again from block `first`
    /// to block `last` (now; they were `shift` blocks fewer): items before stay, those after are
    /// the old ones moved. False when the markup does not bear that out; index() then.
    bool follow(const MarkdownPaperMarkup &markup, const QList<PaperFolds::Fold> &folds, int first, int last,
        int shift);

    int count() const { return int(m_starts.size()); }
    const QList<int> &starts() const { return m_starts; }
    int start(int block) const { return m_starts[block]; }
    /// Where the block ends, before its line feed, in a text of `length`.
    int end(int block, qsizetype length) const
    {
        return block + 1 < m_starts.size() ? m_starts[block + 1] - 1 : int(length);
    }
    /// The block holding `position`; the first for a position before it.
    int blockOf(qsizetype position) const
    {
        return std::max(
            int(std::upper_bound(m_starts.cbegin(), m_starts.cend(), int(position)) - m_starts.cbegin()) - 1,
            0);
    }

    /// The number of blocks the lists were made for.
    qsizetype indexedCount() const { return m_markers.size(); }
    std::span<const int> markers(qsizetype block) const { return m_markers.value(block); }
    /// Markers whose range or construct touches the block: those the caret there may reveal.
    std::span<const int> revealCandidates(qsizetype block) const { return m_revealCandidates.value(block); }
    std::span<const int> folds(qsizetype block) const;
    std::span<const int> checkboxes(qsizetype block) const { return m_checkboxes.value(block); }

private:
    struct Index {
        QList<int> starts; // where each block's items begin in `items`, and one past the last block
        QList<int> items;
        qsizetype itemCount = 0; // the items the lists were made of
        std::span<const int> value(qsizetype block) const
        {
            if (block < 0 || block + 1 >= starts.size())
                return {};
            return {items.constData() + starts[block], size_t(starts[block + 1] - starts[block])};
        }
        qsizetype size() const { return std::max<qsizetype>(starts.size() - 1, 0); }
    };

    template<typename RangeOf> void build(Index &index, qsizetype itemCount, const RangeOf &rangeOf);
    void buildFolds(const QList<PaperFolds::Fold> &folds);
    template<typename Items, typename RangeOf>
    bool follow(Index &index, const Items &items, const RangeOf &rangeOf, int first, int last, int shift);

    QList<int> m_starts;
    Index m_markers;
    Index m_revealCandidates;
    // Folds are listed by the blocks they touch alone, not per block: a long document has far
    // fewer of them than blocks, and lists them anew at every key.
    QList<int> m_foldBlocks; // sorted, a block for each of m_foldItems
    QList<int> m_foldItems;
    Index m_checkboxes;
};
