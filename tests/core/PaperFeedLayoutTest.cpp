/*
 * Tests the static PaperFeedLayout functions that size the editor and decide how far to scroll the
 * paper as the caret moves, for paper that starts at the top or at the bottom. The cases pin
 * worked numbers for a 500 or 600 high viewport, the lower bounds the results are held to, and how
 * values that are not finite are treated. A seeded random sweep then checks that every function
 * stays finite and within those bounds for any input GeometryInputs produces.
 */
#include "PaperFeedLayout.h"

#include <gtest/gtest.h>

#include "GeometryInputs.h"

#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr auto top = PaperStartPosition::top;
constexpr auto bottom = PaperStartPosition::bottom;

TEST(PaperFeedLayout, editorHeightLeavesTheSheetsMargins)
{
    // Both paper motions give the same heights.
    for (const PaperMotion motion : {PaperMotion::sheet, PaperMotion::roll}) {
        // From a 600 high viewport, 148 is taken off when the paper starts at the top and 172 when
        // it starts at the bottom.
        EXPECT_EQ(PaperFeedLayout::editorHeight(600, top, motion), 452);
        EXPECT_EQ(PaperFeedLayout::editorHeight(600, bottom, motion), 428);
        // Results are held at 1 or more; a height that is not finite is also held there.
        EXPECT_EQ(PaperFeedLayout::editorHeight(100, top, motion), 1);
        EXPECT_EQ(PaperFeedLayout::editorHeight(nan, bottom, motion), 1);
        EXPECT_EQ(PaperFeedLayout::editorHeight(inf, top, motion), 1);
    }
}

TEST(PaperFeedLayout, caretLimitAndTopInset)
{
    // The top limit is 28 below the viewport height with a floor of 100; the bottom limit is 4
    // below it with a floor of 1.
    EXPECT_EQ(PaperFeedLayout::caretLimit(500, top), 472);
    EXPECT_EQ(PaperFeedLayout::caretLimit(500, bottom), 496);
    EXPECT_EQ(PaperFeedLayout::caretLimit(50, top), 100);
    EXPECT_EQ(PaperFeedLayout::caretLimit(2, bottom), 1);
    EXPECT_EQ(PaperFeedLayout::caretLimit(nan, top), 100);
    EXPECT_EQ(PaperFeedLayout::caretLimit(-inf, bottom), 1);

    // From the top the inset is 68 whatever the sizes are.
    EXPECT_EQ(PaperFeedLayout::topInset(500, 20, top), 68);
    EXPECT_EQ(PaperFeedLayout::topInset(nan, nan, top), 68);
    // From the bottom the inset is the caret limit less the line height: 496 - 20 = 476.
    EXPECT_EQ(PaperFeedLayout::topInset(500, 20, bottom),
        476); // first line on the lower writing line
    // A line height that is not finite or is negative counts as 0, leaving the caret limit of 496.
    EXPECT_EQ(PaperFeedLayout::topInset(500, nan, bottom), 496);
    EXPECT_EQ(PaperFeedLayout::topInset(500, -3, bottom), 496);
    // The inset never goes below 68: 96 - 50 = 46 becomes 68.
    EXPECT_EQ(PaperFeedLayout::topInset(100, 50, bottom), 68);
    EXPECT_EQ(PaperFeedLayout::topInset(inf, 20, bottom), 68);
}

struct ScrollCase {
    PaperStartPosition position;
    double caretBottom, currentOffset, viewportHeight, expected;
};

class ScrollOffset : public testing::TestWithParam<ScrollCase> { };

// From the top, with a 500 viewport the limit is 472, so a caret bottom at 600 needs 600 - 472 =
// 128; a larger current offset such as 200 is kept. From the bottom the limit is 496, so 900 gives
// 404 even from an offset of 1000, and 300 gives 0 rather than a negative offset. A viewport that
// is not finite gives a bottom limit of 1, so 900 gives 899.
TEST_P(ScrollOffset, feedsThePaper)
{
    const ScrollCase &c = GetParam();
    EXPECT_EQ(
        PaperFeedLayout::desiredScrollOffset(c.caretBottom, c.currentOffset, c.viewportHeight, c.position),
        c.expected);
}

INSTANTIATE_TEST_SUITE_P(PaperFeedLayout, ScrollOffset,
    testing::Values(
        // From the top the paper only feeds upward, and only once the caret
        // passes the limit.
        ScrollCase {top, 300, 0, 500, 0}, ScrollCase {top, 300, 30, 500, 30},
        ScrollCase {top, 600, 50, 500, 128}, ScrollCase {top, 600, 200, 500, 200},
        ScrollCase {top, 600, -40, 500, 128},
        // From the bottom the caret line stays on the lower line, both ways.
        ScrollCase {bottom, 300, 0, 500, 0}, ScrollCase {bottom, 900, 0, 500, 404},
        ScrollCase {bottom, 900, 1000, 500, 404},
        // Values that are not finite count as 0.
        ScrollCase {top, nan, 30, 500, 30}, ScrollCase {top, 600, nan, 500, 128},
        ScrollCase {bottom, inf, 10, 500, 0}, ScrollCase {bottom, 900, 0, nan, 899}));

TEST(PaperFeedLayout, staysFiniteOverAnyInput)
{
    // Fixed seed, so any failure repeats on the next run.
    QRandomGenerator random(23);
    for (int i = 0; i < 20000; ++i) {
        const PaperStartPosition position = random.bounded(2) ? top : bottom;
        const double a = GeometryInputs::random(random);
        const double b = GeometryInputs::random(random);
        const double c = GeometryInputs::random(random);
        const double offset = PaperFeedLayout::desiredScrollOffset(a, b, c, position);
        ASSERT_TRUE(std::isfinite(offset));
        ASSERT_GE(offset, 0);
        ASSERT_GE(PaperFeedLayout::editorHeight(a, position, PaperMotion::roll), 1);
        ASSERT_TRUE(std::isfinite(PaperFeedLayout::editorHeight(a, position, PaperMotion::sheet)));
        ASSERT_TRUE(std::isfinite(PaperFeedLayout::caretLimit(a, position)));
        ASSERT_TRUE(std::isfinite(PaperFeedLayout::topInset(a, b, position)));
        // The top inset stays at or above its 68 floor for either start position.
        ASSERT_GE(PaperFeedLayout::topInset(a, b, position), 68);
    }
}

} // namespace
