#pragma once

#include <cstdint>
#include <vector>

/// The vertical extent of every block of a document, by block number: each height is exact (the
/// block has been laid out) or an estimate (it has not, yet). Block tops are prefix sums kept
/// valid lazily from the first change, so an edit near the end of a long document costs nothing
/// above it, and replacing a run of blocks moves only the numbers behind it.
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
    void validateTops(int upTo) const;
    void invalidateFrom(int block);

    std::vector<double> m_heights;
    std::vector<std::uint8_t> m_exact;
    mutable std::vector<double> m_tops {0.0}; // m_tops[i] = top of block i; one more than blocks
    mutable int m_validTops = 0; // m_tops[0 ... m_validTops] are current
};
