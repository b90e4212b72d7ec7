/*
 * Keeps each block's height and exactness in two vectors of equal length, with a lazily rebuilt
 * 1-based Fenwick tree over the heights. In-place height changes update the tree through add().
 * Splice() with unequal counts and reset() only mark the tree invalid. The next top() or blockAt()
 * rebuilds it once before reading.
 */
#include "InkBlockHeights.h"

#include <algorithm>
#include <bit>

void InkBlockHeights::splice(int first, int removed, int inserted, double estimate)
{
    first = std::clamp(first, 0, count());
    removed = std::clamp(removed, 0, count() - first);
    inserted = std::max(inserted, 0);
    if (removed == inserted) {
        // The common edit within blocks: heights change in place.
        for (int block = first; block < first + removed; ++block) {
            // The delta needs the old height, so add() runs before the assignment; it does nothing
            // while the tree is invalid.
            add(block, estimate - m_heights[block]);
            m_heights[block] = estimate;
            m_exact[block] = 0;
        }
        return;
    }
    const auto at = m_heights.begin() + first;
    m_heights.erase(at, at + removed);
    m_heights.insert(m_heights.begin() + first, std::size_t(inserted), estimate);
    const auto exactAt = m_exact.begin() + first;
    m_exact.erase(exactAt, exactAt + removed);
    m_exact.insert(m_exact.begin() + first, std::size_t(inserted), std::uint8_t(0));
    // Later blocks shifted position, so the stored sums no longer fit; the linear rebuild waits
    // for the next query.
    m_treeValid = false;
}

void InkBlockHeights::reset(int count, double estimate)
{
    // Room for blocks to come: a long document's first Return would otherwise copy the lists
    // into fresh memory while the key waits.
    const std::size_t size = std::size_t(std::max(count, 0));
    // For 6400 blocks this reserves 6400 + 100 + 16 = 6516 slots.
    m_heights.reserve(size + size / 64 + 16);
    m_exact.reserve(m_heights.capacity());
    m_heights.assign(size, estimate);
    m_exact.assign(m_heights.size(), 0);
    m_treeValid = false;
}

bool InkBlockHeights::setHeight(int block, double height, bool exact)
{
    // The flag is set even when the height is unchanged, so a block whose layout matches its
    // estimate still becomes exact.
    m_exact[block] = exact ? 1 : 0;
    if (m_heights[block] == height)
        return false;
    add(block, height - m_heights[block]);
    m_heights[block] = height;
    return true;
}

void InkBlockHeights::markAllInexact()
{
    std::fill(m_exact.begin(), m_exact.end(), std::uint8_t(0));
}

int InkBlockHeights::nextInexact(int from) const
{
    const auto it = std::find(m_exact.begin() + std::clamp(from, 0, count()), m_exact.end(), 0);
    return it == m_exact.end() ? -1 : int(it - m_exact.begin());
}

double InkBlockHeights::top(int block) const
{
    block = std::clamp(block, 0, count());
    rebuildTree();
    double sum = 0;
    // Each step drops the lowest set bit: top(6) sums m_tree[6] (blocks 4–5) and m_tree[4] (blocks
    // 0–3).
    for (int i = block; i > 0; i -= i & -i)
        sum += m_tree[i];
    return sum;
}

int InkBlockHeights::blockAt(double y) const
{
    if (m_heights.empty())
        return -1;
    rebuildTree();
    // The last block whose top is at or above y: walk down the tree past every block that ends
    // at or above y.
    int passed = 0;
    double top = 0;
    // Heights 10, 20, 30 and y = 25: step 2 skips because 30 > 25; step 1 passes block 0 (10 ≤
    // 25); the result is block 1.
    for (int step = int(std::bit_floor(unsigned(count()))); step > 0; step /= 2) {
        const int next = passed + step;
        if (next <= count() && top + m_tree[next] <= y) {
            passed = next;
            top += m_tree[next];
        }
    }
    return std::clamp(passed, 0, count() - 1);
}

void InkBlockHeights::add(int block, double delta)
{
    if (!m_treeValid || delta == 0)
        return;
    // The tree is 1-based, so block b lives at index b + 1.
    for (int i = block + 1; i <= count(); i += i & -i)
        m_tree[i] += delta;
}

void InkBlockHeights::rebuildTree() const
{
    if (m_treeValid)
        return;
    const int n = count();
    m_tree.reserve(std::size_t(n) + 1 + std::size_t(n) / 64 + 16);
    m_tree.assign(std::size_t(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        m_tree[i] += m_heights[i - 1];
        // Each node, once complete, adds its sum to the next node that covers it, which makes the
        // build linear.
        const int parent = i + (i & -i);
        if (parent <= n)
            m_tree[parent] += m_tree[i];
    }
    m_treeValid = true;
}
