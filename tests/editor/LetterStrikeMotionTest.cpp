/*
 * Tests the pure functions behind a letter strike. frameAt gives opacity, vertical offset and
 * scale for an age and a travel. travel chooses how far above or below the letter starts. place
 * combines the travel with font metrics and the viewport to give a landing baseline and the bounds
 * the letter must stay within. The expected numbers are worked from the timeline and factors in
 * the cases, so changing a constant means reworking them.
 */
#include "LetterStrikeMotion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FrameCase {
    const char *name;
    double age;
    double travel;
    LetterStrikeFrame expected;
};

// Lets gtest print the case name rather than raw bytes when a case fails.
void PrintTo(const FrameCase &c, std::ostream *out)
{
    *out << c.name;
}

class LetterStrikeFrameTest : public ::testing::TestWithParam<FrameCase> { };

TEST_P(LetterStrikeFrameTest, followsTheStrikeTimeline)
{
    const FrameCase &c = GetParam();
    // At age 0.0304, c = 0.19 and c² = 0.0361. At 0.08, c = 0.5 and 1 - c² = 0.75, so a travel of
    // -12 gives an offset of -9 and a scale of 1 + 0.5 * 0.75 = 1.375. From 0.16 on, the offset is
    // 0, and the opacity is 0.49 times the squared factors in the cases.
    const std::optional<LetterStrikeFrame> frame = LetterStrikeMotion::frameAt(c.age, c.travel);
    ASSERT_TRUE(frame.has_value());
    EXPECT_NEAR(frame->opacity, c.expected.opacity, 1e-9);
    EXPECT_NEAR(frame->offset, c.expected.offset, 1e-9);
    EXPECT_NEAR(frame->scaleX, c.expected.scaleX, 1e-9);
    EXPECT_NEAR(frame->scaleY, c.expected.scaleY, 1e-9);
}

// Progress c = age / 0.16; the letter approaches with (1 - c²) of its travel and size surplus.
INSTANTIATE_TEST_SUITE_P(LetterStrikeMotion, LetterStrikeFrameTest,
    ::testing::Values(FrameCase {"starts transparent, a full travel away and half again as large", 0, 20,
                          {0, 20, 1.5, 1.5}},
        FrameCase {"fades in over the first 38 percent of the flight", 0.0304, 20,
            {0.26, 20 * (1 - 0.0361), 1 + 0.5 * (1 - 0.0361), 1 + 0.5 * (1 - 0.0361)}},
        FrameCase {"is halfway in time but three quarters of the way in distance", 0.08, -12,
            {0.52, -9, 1.375, 1.375}},
        FrameCase {"lands at its own size with the impact opacity", 0.16, 20, {0.49, 0, 1, 1}},
        FrameCase {"squashes 9 percent wider and 19 percent flatter at the impact peak", 0.187, 20,
            {0.49 * 0.91 * 0.91, 0, 1.09, 0.81}},
        FrameCase {"pulses halfway back down", 0.2005, 20, {0.49 * 0.865 * 0.865, 0, 1.045, 0.905}},
        FrameCase {"is past the pulse and fading", 0.31, 20, {0.49 * 0.25, 0, 1, 1}},
        FrameCase {"without travel neither moves nor scales", 0.08, 0, {0.52, 0, 1, 1}},
        FrameCase {"without travel has no squash at the impact", 0.187, 0, {0.49 * 0.91 * 0.91, 0, 1, 1}},
        FrameCase {"treats an age before the start as the start", -0.05, 20, {0, 20, 1.5, 1.5}}));

TEST(LetterStrikeMotion, endsItsLifeAtExactlyThe046SecondMark)
{
    // The life ends exclusively at 0.46 s. Just before it the letter is all but transparent, and
    // from 0.46 on there is no frame.
    const std::optional<LetterStrikeFrame> lastFrame = LetterStrikeMotion::frameAt(0.4599, 20);
    ASSERT_TRUE(lastFrame.has_value());
    EXPECT_LT(lastFrame->opacity, 1e-6);
    EXPECT_FALSE(LetterStrikeMotion::frameAt(0.46, 20).has_value());
    EXPECT_FALSE(LetterStrikeMotion::frameAt(3, 20).has_value());
}

TEST(LetterStrikeMotion, stepsDownFromFlightToImpactOpacity)
{
    // Opacity steps straight down from 0.52 during the flight to 0.49 at exactly 0.16 s.
    EXPECT_NEAR(LetterStrikeMotion::frameAt(0.1599, 10)->opacity, 0.52, 1e-9);
    EXPECT_NEAR(LetterStrikeMotion::frameAt(0.16, 10)->opacity, 0.49, 1e-9);
}

// A 16 px font: ascent 15, descent 4, so at most 26.4 px away.
const LetterStrikeMetrics plex {9.6, 19, 15, 4, 16};
const QRectF viewport(0, 0, 600, 400);

struct TravelCase {
    const char *name;
    LetterStrikeDirection direction;
    double baselineY;
    LetterStrikeMetrics metrics;
    bool reduceMotion;
    double expected;
};

void PrintTo(const TravelCase &c, std::ostream *out)
{
    *out << c.name;
}

class LetterStrikeTravelTest : public ::testing::TestWithParam<TravelCase> { };

// Below at 380 leaves 20 px of room, minus the scaled descender 4 * 1.25 = 5, giving 15. Above at
// 30 gives 30 - 15 * 1.25 = 11.25. Both are less than 26.4, and a strike always travels at least 5
// px unless motion is reduced, in which case it travels 0.
TEST_P(LetterStrikeTravelTest, keepsTheStartNearAndVisible)
{
    const TravelCase &c = GetParam();
    EXPECT_NEAR(LetterStrikeMotion::travel(
                    c.direction, viewport, QPointF(40, c.baselineY), c.metrics, c.reduceMotion),
        c.expected, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(LetterStrikeMotion, LetterStrikeTravelTest,
    ::testing::Values(TravelCase {"from below with room is limited by the font size",
                          LetterStrikeDirection::below, 200, plex, false, 16 * 1.65},
        TravelCase {"from above with room comes from above", LetterStrikeDirection::above, 200, plex, false,
            -16 * 1.65},
        TravelCase {"from below keeps the descender inside the view", LetterStrikeDirection::below, 380, plex,
            false, 20 - 4 * 1.25},
        TravelCase {"from above keeps the ascender inside the view", LetterStrikeDirection::above, 30, plex,
            false, -(30 - 15 * 1.25)},
        TravelCase {
            "on the last visible line still travels 5 px", LetterStrikeDirection::below, 399, plex, false, 5},
        TravelCase {
            "on the first visible line still travels 5 px", LetterStrikeDirection::above, 2, plex, false, -5},
        TravelCase {"a large font travels at most 1.65 em", LetterStrikeDirection::below, 100,
            LetterStrikeMetrics {40, 80, 60, 20, 64}, false, 64 * 1.65},
        TravelCase {"reduced motion does not travel", LetterStrikeDirection::below, 200, plex, true, 0},
        TravelCase {
            "reduced motion does not travel from above", LetterStrikeDirection::above, 200, plex, true, 0}));

TEST(LetterStrikeMotion, placesTheLandingBaselineOverTheRealLettersBaselineCentre)
{
    // The baseline x of 44.8 is 40 + 9.6 / 2, which centres the letter over the real one.
    const std::optional<LetterStrikePlacement> placement
        = LetterStrikeMotion::place(QPointF(40, 200), plex, viewport, LetterStrikeDirection::below, false);
    ASSERT_TRUE(placement.has_value());
    EXPECT_DOUBLE_EQ(placement->travel, 26.4);
    EXPECT_EQ(placement->baseline, QPointF(44.8, 200));
    // pad = ceil(max(9.6 * 0.4, 8)) = 8; top = ceil(15 * 1.65 + 4) = 29;
    // height = 29 + ceil(26.4 + 4 * 1.65) + 6 = 68.
    EXPECT_EQ(placement->bounds, QRectF(32, 171, 10 + 16, 68));
}

TEST(LetterStrikeMotion, reservesRoomAboveForALetterComingFromAbove)
{
    const std::optional<LetterStrikePlacement> placement
        = LetterStrikeMotion::place(QPointF(40, 200), plex, viewport, LetterStrikeDirection::above, false);
    ASSERT_TRUE(placement.has_value());
    // top = ceil(26.4 + 24.75 + 4) = 56; height = 56 + ceil(6.6) + 6 = 69.
    EXPECT_EQ(placement->bounds, QRectF(32, 144, 26, 69));
}

TEST(LetterStrikeMotion, boundsHoldTheLetterInEveryFrame)
{
    for (const LetterStrikeDirection direction :
        {LetterStrikeDirection::above, LetterStrikeDirection::below}) {
        const LetterStrikePlacement placement
            = *LetterStrikeMotion::place(QPointF(40, 200), plex, viewport, direction, false);
        // Every 5 ms through the life, rebuilds the letter's rect from the frame. It is scaled
        // about the baseline centre horizontally and reaches up from the baseline by the scaled
        // ascent.
        for (double age = 0; age < LetterStrikeMotion::life; age += 0.005) {
            const LetterStrikeFrame frame = *LetterStrikeMotion::frameAt(age, placement.travel);
            const double y = placement.baseline.y() + frame.offset;
            const double halfWidth = plex.width * 0.5 * frame.scaleX;
            const QRectF letter(placement.baseline.x() - halfWidth, y - plex.ascent * frame.scaleY,
                2 * halfWidth, plex.height * frame.scaleY);
            EXPECT_TRUE(placement.bounds.contains(letter))
                << "age " << age << " direction " << int(direction);
        }
    }
}

TEST(LetterStrikeMotion, placesNothingOutsideTheVisibleArea)
{
    // Origins on the bottom edge, on the right edge, just left of the view and just above it get
    // no placement. The top-left corner (0, 0) still places, so the top and left edges count as
    // visible.
    for (const QPointF origin : {QPointF(40, 400), QPointF(600, 10), QPointF(-1, 10), QPointF(40, -0.5)}) {
        EXPECT_FALSE(LetterStrikeMotion::place(origin, plex, viewport, LetterStrikeDirection::below, false))
            << origin.x() << "," << origin.y();
    }
    EXPECT_TRUE(
        LetterStrikeMotion::place(QPointF(0, 0), plex, viewport, LetterStrikeDirection::above, false));
}

} // namespace
