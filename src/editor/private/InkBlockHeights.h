#pragma once

#include <cstdint>
#include <vector>

/// The vertical extent of every block of a document, by block number: each height is exact (the
/// block has been laid out) or an estimate (it has not, yet). Block tops are sums kept in a
/// Fenwick tree, so that a block's new height and the top of any block each cost a logarithm of
/// the block count: restyling every block of a long document one by one, each followed by the
/// document's new height, stays linear. Inserting or removing blocks rebuilds the tree once, when
/// next asked.
class InkBlockHeights {
public:
    int count() const { return int(m_heights.size()); }

    /// Replaces `removed` blocks starting at `first` by `inserted` blocks of height `estimate`.
    void splice(int first, int removed, int inserted, double estimate);
    /// Starts over with `count` estimated blocks.
    void reset(int count, double estimate);

    double height(int block) const { return m_heights[block]; }
    bool isExact(int block) const { return m_exact[block] != 0; }
    /// Sets a block's height; answers whether it changed.
    bool setHeight(int block, double height, bool exact);
    /// Marks every block as needing layout again, keeping its height as the estimate.
    void markAllInexact();
    /// The first inexact block at or after `from`, or -1.
    int nextInexact(int from) const;

    /// Top of a block measured from the top of the first; `top(count())` is the total height.
    double top(int block) const;
    double total() const { return top(count()); }
    /// The block that covers `y` (clamped to the first and the last block); -1 without blocks.
    int blockAt(double y) const;

private:
    void add(int block, double delta);
    void rebuildTree() const;

    std::vector<double> m_heights;
    std::vector<std::uint8_t> m_exact;
    // 1-based Fenwick tree over m_heights: m_tree[i] sums the heights of blocks (i - lowbit(i), i].
    mutable std::vector<double> m_tree;
    mutable bool m_treeValid = true;
};
