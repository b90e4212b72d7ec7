/*
 * Checks InkBlockHeights against Reference, which recomputes every top by summing a plain vector.
 * A seeded random run of setHeight, splice and occasional reset calls is applied to both, and
 * expectSame compares their counts, tops and blockAt results after each step. A second test pins
 * what an in-place splice does to exactness, tops and total.
 */
#include "private/InkBlockHeights.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// The top of every block and the block at a height, the plain way.
struct Reference {
    std::vector<double> heights;

    // Sums the heights before the block, so top(count) is the total height.
    double top(int block) const { return std::accumulate(heights.begin(), heights.begin() + block, 0.0); }
    int blockAt(double y) const
    {
        int found = 0;
        for (int block = 0; block < int(heights.size()); ++block) {
            // Keeps the last block whose top is at or below y. With heights {20, 0, 20} the tops
            // are 0, 20 and 20, so y = 20 gives block 2; y below 0 gives 0.
            if (top(block) <= y)
                found = block;
        }
        return found;
    }
};

void expectSame(const InkBlockHeights &heights, const Reference &reference, int step)
{
    ASSERT_EQ(heights.count(), int(reference.heights.size())) << "after step " << step;
    // Includes top(count), the running total past the last block.
    for (int block = 0; block <= heights.count(); ++block)
        ASSERT_DOUBLE_EQ(heights.top(block), reference.top(block))
            << "block " << block << " after step " << step;
    const double total = reference.top(int(reference.heights.size()));
    // blockAt has no block to return when empty, so only tops are compared.
    if (reference.heights.empty())
        return;
    for (const double y : {-5.0, 0.0, total / 3, total / 2, total - 1, total, total + 10})
        ASSERT_EQ(heights.blockAt(y), reference.blockAt(y)) << "y " << y << " after step " << step;
}

} // namespace

TEST(InkBlockHeights, tops_and_the_block_at_a_height_follow_every_change_as_a_plain_sum_does)
{
    // A fixed seed makes any failing step reproducible.
    QRandomGenerator random(5);
    InkBlockHeights heights;
    Reference reference;
    heights.reset(37, 20);
    reference.heights.assign(37, 20);
    expectSame(heights, reference, -1);
    for (int step = 0; step < 400; ++step) {
        const int count = heights.count();
        // Cases 1 and 2 both splice, so about half the steps splice; the default resets only one
        // time in twenty.
        switch (random.bounded(4)) {
        case 0: {
            // A block laid out, at a new height or the same (zero-height blocks included).
            if (count == 0)
                break;
            const int block = random.bounded(count);
            const double height = random.bounded(4) * 18.0;
            heights.setHeight(block, height, true);
            reference.heights[block] = height;
            break;
        }
        case 1:
        case 2: {
            // Blocks replaced, split or joined.
            const int first = random.bounded(count + 1);
            // The removal never runs past the end and never exceeds 3: count 10 and first 8 allow
            // 0 to 2.
            const int removed = random.bounded(std::min(count - first, 3) + 1);
            const int inserted = random.bounded(4);
            heights.splice(first, removed, inserted, 12.5);
            reference.heights.erase(
                reference.heights.begin() + first, reference.heights.begin() + first + removed);
            reference.heights.insert(reference.heights.begin() + first, inserted, 12.5);
            break;
        }
        default:
            if (random.bounded(20) == 0) {
                const int fresh = random.bounded(1, 60);
                heights.reset(fresh, 7);
                reference.heights.assign(fresh, 7);
            }
            break;
        }
        expectSame(heights, reference, step);
    }
}

TEST(InkBlockHeights, a_splice_in_place_leaves_the_replaced_blocks_estimated)
{
    InkBlockHeights heights;
    heights.reset(5, 10);
    for (int block = 0; block < 5; ++block)
        heights.setHeight(block, 30, true);
    // Replaces exact block 2 with one estimated at 4, so top(3) = 30 + 30 + 4 = 64 and the total
    // is 4 × 30 + 4 = 124.
    heights.splice(2, 1, 1, 4);
    EXPECT_FALSE(heights.isExact(2));
    EXPECT_TRUE(heights.isExact(3));
    EXPECT_EQ(heights.nextInexact(0), 2);
    EXPECT_DOUBLE_EQ(heights.top(3), 64);
    EXPECT_DOUBLE_EQ(heights.total(), 124);
}
