/*
 * Tests the lamp's look and the beam mask it casts. LampAppearance takes a warmth and an
 * intensity, clamps them, replaces non-finite ones with defaults, and derives a light colour and
 * emitter opacities. LampBeamProfile gives the illumination at a point measured from the light
 * source: zero outside the mask and 1 at the source.
 */
#include <gtest/gtest.h>

#include "LampAppearance.h"
#include "LampBeamProfile.h"

#include <cmath>
#include <limits>

namespace {

void expectRGB(const LampRGB &actual, const LampRGB &expected, double tolerance)
{
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
}

TEST(LampAppearanceTest, ClampsOutOfRangeAndReplacesNonFiniteInputs)
{
    // Warmth 2 clamps to 1 and intensity 0 rises to its floor of 0.25. A NaN warmth falls back to
    // 0.65 and an infinite intensity to 0.82.
    const LampAppearance hot(2, 0);
    EXPECT_EQ(hot.warmth(), 1);
    EXPECT_EQ(hot.intensity(), 0.25);
    expectRGB(hot.lightRGB(), {1.0, 0.64, 0.30}, 1e-12);
    EXPECT_DOUBLE_EQ(hot.emitterOpacity(), 0.6625);
    EXPECT_DOUBLE_EQ(hot.emitterGlowOpacity(), 0.3);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const LampAppearance fallback(nan, std::numeric_limits<double>::infinity());
    EXPECT_EQ(fallback.warmth(), 0.65);
    EXPECT_EQ(fallback.intensity(), 0.82);
    EXPECT_EQ(LampAppearance(-1, 7).intensity(), 1);
    EXPECT_EQ(LampAppearance(-1, 7).warmth(), 0);
}

TEST(LampAppearanceTest, LightColourMeetsTheNeutralExactlyFromBothSides)
{
    const LampRGB neutral {1.0, 0.86, 0.65};
    // The colour runs linearly from cool {0.92, 0.96, 1} at warmth 0 to this neutral at 0.5, then
    // on to {1, 0.64, 0.30} at 1. At 0.25, for example, red is (0.92 + 1) / 2 = 0.96.
    EXPECT_EQ(LampAppearance(0.5, 1).lightRGB(), neutral);
    // Just either side of the middle the colour is continuous.
    expectRGB(LampAppearance(0.5 - 1e-9, 1).lightRGB(), neutral, 1e-8);
    expectRGB(LampAppearance(0.5 + 1e-9, 1).lightRGB(), neutral, 1e-8);
    EXPECT_EQ(LampAppearance(0, 1).lightRGB(), (LampRGB {0.92, 0.96, 1.0}));
    expectRGB(LampAppearance(0.25, 1).lightRGB(), {0.96, 0.91, 0.825}, 1e-12);
    expectRGB(LampAppearance(0.75, 1).lightRGB(), {1.0, 0.75, 0.475}, 1e-12);
    EXPECT_EQ(LampAppearance::paperTintOpacity, 0.78);
}

TEST(LampBeamProfileTest, EdgesOfTheMaskAreDarkAndTheSourceIsFullyLit)
{
    EXPECT_EQ(LampBeamProfile::illumination(360, 100), 0);
    EXPECT_EQ(LampBeamProfile::illumination(-360, 100), 0);
    EXPECT_EQ(LampBeamProfile::illumination(0, 416), 0);
    EXPECT_EQ(LampBeamProfile::illumination(0, -24), 0);
    EXPECT_DOUBLE_EQ(LampBeamProfile::illumination(0, 0), 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(LampBeamProfile::illumination(nan, 10), 0);
    EXPECT_EQ(LampBeamProfile::illumination(0, std::numeric_limits<double>::infinity()), 0);
}

TEST(LampBeamProfileTest, PoolIsSymmetricBoundedAndWidensAsItRises)
{
    // Samples every seventh row and fifth column of the left half at pixel centres, with x taken
    // from the centre line and the rise measured up from the source row, and checks that the
    // mirrored point on the right has the same value.
    for (int row = 0; row < LampBeamProfile::height; row += 7) {
        for (int column = 0; column < LampBeamProfile::width / 2; column += 5) {
            const double x = column + 0.5 - LampBeamProfile::width / 2.0;
            const double rise = LampBeamProfile::sourceY - row - 0.5;
            const double value = LampBeamProfile::illumination(x, rise);
            ASSERT_EQ(value, LampBeamProfile::illumination(-x, rise)) << x << " " << rise;
            ASSERT_GE(value, 0);
            ASSERT_LE(value, 1);
        }
    }
    // Forty pixels off the centre line the beam is dim near the source and bright higher up.
    EXPECT_LT(LampBeamProfile::illumination(40, 2), 0.15);
    EXPECT_GT(LampBeamProfile::illumination(40, 60), 0.5);
    // It fades below the source.
    EXPECT_LT(LampBeamProfile::illumination(0, -10), LampBeamProfile::illumination(0, -2));
}

} // namespace
