/*
 * Tests PaperRollProjection, which bends the top band of the editor as if the paper were wrapping
 * round a roll. Above the bend height, y values move nearer the edge and lines narrow toward the
 * centre; below it, coordinates pass through unchanged. The cases fix worked values for a 600 by
 * 500 roll and check that the projection joins the flat part with slope 1 and rises strictly. They
 * also check that sizes and coordinates that are not finite fall back to set values. A seeded
 * random sweep then checks that results stay finite and that each unproject call inverts its
 * project call.
 */
#include "PaperRollProjection.h"

#include <gtest/gtest.h>

#include "GeometryInputs.h"

#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(PaperRollProjection, bendsTheTopOfTheEditor)
{
    // With a 500 viewport the bend height reaches its cap of 180.
    const PaperRollProjection roll(600, 500);
    EXPECT_DOUBLE_EQ(roll.width(), 600);
    EXPECT_DOUBLE_EQ(roll.bendHeight(), 180);
    EXPECT_DOUBLE_EQ(roll.projectY(180), 180);
    EXPECT_DOUBLE_EQ(roll.projectY(400), 400);
    // Inside the bend, 0 maps to 45 and -180 to 0, while 180 and below map to themselves.
    EXPECT_DOUBLE_EQ(roll.projectY(0), 45);
    EXPECT_DOUBLE_EQ(roll.projectY(-180), 0);
    EXPECT_DOUBLE_EQ(roll.projectY(-540), -180); // beyond the fold it keeps rolling away
    EXPECT_DOUBLE_EQ(roll.unprojectY(45), 0);
    EXPECT_DOUBLE_EQ(roll.unprojectY(0), -180);
    EXPECT_DOUBLE_EQ(roll.unprojectY(-180), -540);
    // Lines narrow from 1 at the bend height to 0.94 at 0 and 0.88 at -180, and stay at 0.88
    // further out.
    EXPECT_DOUBLE_EQ(roll.horizontalScale(-180), 0.88);
    EXPECT_DOUBLE_EQ(roll.horizontalScale(-1000), 0.88);
    EXPECT_DOUBLE_EQ(roll.horizontalScale(0), 0.94);
    EXPECT_DOUBLE_EQ(roll.horizontalScale(180), 1);
    EXPECT_DOUBLE_EQ(roll.projectX(300, -180), 300);
    // Scaling about the centre x = 300: 300 + (0 - 300) * 0.88 = 36.
    EXPECT_DOUBLE_EQ(roll.projectX(0, -180), 36);
    EXPECT_DOUBLE_EQ(roll.unprojectX(36, -180), 0);
}

// Checks the bend joins the flat part with no kink, and that the projection keeps rising so it can
// be inverted.
TEST(PaperRollProjection, meetsTheFlatPartSmoothly)
{
    const PaperRollProjection roll(600, 500);
    const double b = roll.bendHeight();
    const double h = 1e-4;
    EXPECT_NEAR(roll.projectY(b - h), b - h, 1e-7);
    // Finite difference over h: the slope just inside the bend must be 1, as in the flat part.
    EXPECT_NEAR((roll.projectY(b) - roll.projectY(b - h)) / h, 1, 1e-5);
    double previous = roll.projectY(-2000);
    for (double y = -1999; y < 400; y += 1) {
        const double projected = roll.projectY(y);
        EXPECT_GT(projected, previous) << y;
        previous = projected;
    }
}

TEST(PaperRollProjection, sanitisesItsSizes)
{
    // The cases fit a bend height of 0.72 times the viewport height, capped at 180 and floored at
    // 1; 100 gives 72 and 250 gives 180. Widths that are not finite or are below 1 become 1, and a
    // viewport that is not finite gives a bend of 1.
    const struct {
        double width, viewportHeight, expectedWidth, expectedBend;
    } cases[] {{600, 0, 600, 1}, {600, 100, 600, 72}, {600, 1, 600, 1}, {600, 0.5, 600, 1},
        {600, 1e9, 600, 180}, {nan, nan, 1, 1}, {-5, inf, 1, 1}, {inf, -inf, 1, 1}, {0.25, 250, 1, 180}};
    for (const auto &c : cases) {
        const PaperRollProjection roll(c.width, c.viewportHeight);
        EXPECT_DOUBLE_EQ(roll.width(), c.expectedWidth) << c.width << " " << c.viewportHeight;
        EXPECT_DOUBLE_EQ(roll.bendHeight(), c.expectedBend) << c.width << " " << c.viewportHeight;
    }
    // Equality compares the sanitised sizes, so two inputs both reduced to width 1 and bend 1 are
    // equal.
    EXPECT_EQ(PaperRollProjection(nan, 0), PaperRollProjection(1, -3));
    EXPECT_NE(PaperRollProjection(600, 500), PaperRollProjection(600, 100));
}

TEST(PaperRollProjection, notFiniteCoordinatesFallBack)
{
    const PaperRollProjection roll(600, 500);
    // Bad coordinates give 0 for y, the scale at y = 0, and the centre x for either x call.
    for (const double bad : {nan, inf, -inf}) {
        EXPECT_EQ(roll.projectY(bad), 0);
        EXPECT_EQ(roll.unprojectY(bad), 0);
        EXPECT_DOUBLE_EQ(roll.horizontalScale(bad), 0.94); // as at y = 0
        EXPECT_DOUBLE_EQ(roll.projectX(bad, 0), 300); // as at the centre
        EXPECT_DOUBLE_EQ(roll.unprojectX(bad, -180), 300);
    }
}

TEST(PaperRollProjection, staysFiniteAndInvertsOverAnyInput)
{
    // Fixed seed, so any failure repeats on the next run.
    QRandomGenerator random(3);
    for (int i = 0; i < 20000; ++i) {
        const PaperRollProjection roll(GeometryInputs::random(random), GeometryInputs::random(random));
        ASSERT_TRUE(std::isfinite(roll.width()) && roll.width() >= 1);
        ASSERT_TRUE(std::isfinite(roll.bendHeight()) && roll.bendHeight() >= 1 && roll.bendHeight() <= 180);
        const double x = GeometryInputs::random(random);
        const double y = GeometryInputs::random(random);
        const double projectedY = roll.projectY(y);
        const double projectedX = roll.projectX(x, y);
        for (const double value : {projectedY, roll.unprojectY(y), roll.horizontalScale(y), projectedX,
                 roll.unprojectX(x, y), roll.unprojectY(projectedY), roll.unprojectX(projectedX, y)})
            ASSERT_TRUE(std::isfinite(value)) << "x " << x << " y " << y;

        // The roll is one-to-one wherever its drawn position is representable: up to about 1e154
        // above it, where the square saturates, and over every finite coordinate below it.
        if (std::isfinite(y) && y > -1e150) {
            ASSERT_NEAR(roll.unprojectY(projectedY), y, 1e-9 * std::max(1.0, std::abs(y)))
                << "y " << y << " bend " << roll.bendHeight();
        }
        // Skipped for huge x or widths, where the round trip is no longer exact to this relative
        // tolerance.
        if (std::isfinite(x) && std::abs(x) < 1e300 && roll.width() < 1e300) {
            const double tolerance = 1e-9 * std::max({1.0, std::abs(x), roll.width()});
            ASSERT_NEAR(roll.unprojectX(projectedX, y), x, tolerance) << "x " << x << " y " << y;
        }
    }
}

} // namespace
