/*
 * Tests the paper width for a window width. The result is the window width less 104 for the side
 * insets, capped at 720, or at 960 when focus mode and wider focus paper are both on. It is never
 * below 1: 800 gives 696, 104.5 gives 1, and a NaN or infinite width also gives 1.
 */
#include "DeskLayout.h"

#include <gtest/gtest.h>

#include "GeometryInputs.h"

#include <limits>

namespace {

struct WidthCase {
    double windowWidth;
    bool focusMode;
    bool widerFocusPaper;
    double paperWidth;
};

class PaperWidth : public testing::TestWithParam<WidthCase> { };

TEST_P(PaperWidth, keepsSideInsetsAndCap)
{
    const WidthCase &c = GetParam();
    EXPECT_DOUBLE_EQ(DeskLayout::paperWidth(c.windowWidth, c.focusMode, c.widerFocusPaper), c.paperWidth);
}

constexpr double inf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(DeskLayout, PaperWidth,
    testing::Values(WidthCase {800, false, false, 696}, WidthCase {2000, false, false, 720},
        WidthCase {2000, true, true, 960}, WidthCase {2000, true, false, 720},
        WidthCase {2000, false, true, 720}, WidthCase {1000, true, true, 896},
        WidthCase {50, false, false, 1}, WidthCase {104.5, false, false, 1}, WidthCase {0.5, true, true, 1},
        WidthCase {-300, false, false, 1}, WidthCase {1e308, true, true, 960},
        WidthCase {inf, false, false, 1}, WidthCase {-inf, false, false, 1},
        WidthCase {std::numeric_limits<double>::quiet_NaN(), true, true, 1}));

// Twenty thousand seeded random and extreme widths, with random flags, must all give a finite
// width between 1 and the focus-paper width.
TEST(DeskLayout, paperWidthIsFiniteAndPositiveForAnyWindow)
{
    QRandomGenerator random(11);
    for (int i = 0; i < 20000; ++i) {
        const double width
            = DeskLayout::paperWidth(GeometryInputs::random(random), random.bounded(2), random.bounded(2));
        ASSERT_TRUE(std::isfinite(width));
        ASSERT_GE(width, 1);
        ASSERT_LE(width, DeskLayout::focusPaperWidth);
    }
}

} // namespace
