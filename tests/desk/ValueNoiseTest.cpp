#include "ValueNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ValueNoiseTest, LatticePointsTakeTheirHashedValueAndBlendBetween)
{
    // At a lattice point the smoothed fractions are 0, so the corner's own value comes out.
    EXPECT_EQ(ValueNoise::value(3, -5, 11), ValueNoise::lattice(3, -5, 11));
    // The hash of (0, 0) with seed 0 is the mixer applied to 0, which stays 0.
    EXPECT_EQ(ValueNoise::lattice(0, 0, 0), 0);
    const double a = ValueNoise::lattice(2, 7, 29);
    const double b = ValueNoise::lattice(3, 7, 29);
    // Half-way along a cell edge the smoothstep weight is one half.
    EXPECT_DOUBLE_EQ(ValueNoise::value(2.5, 7, 29), (a + b) / 2);
    for (double x = -40; x < 40; x += 0.37) {
        const double v = ValueNoise::value(x, x * 0.61, 71);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 1);
    }
    EXPECT_NE(ValueNoise::lattice(1, 1, 11), ValueNoise::lattice(1, 1, 29));
}

TEST(ValueNoiseTest, GoldenValuesAlsoAtNegativeAndFarLatticeIndexes)
{
    // Worked out apart from this code, with arbitrary-precision integers reduced modulo 2^64,
    // so a slip in the wrapping of negative or huge indexes shows here.
    struct Lattice {
        qint64 i, j;
        quint64 seed;
        int sixteenBits;
    };
    for (const Lattice &c : {Lattice {1, 0, 0, 50678}, Lattice {0, 1, 0, 5823}, Lattice {-1, 0, 13, 47014},
             Lattice {-1, -1, 71, 19515}, Lattice {-7, 3, 149, 16368}, Lattice {-3, -7, 71, 41991},
             Lattice {5, -2, 11, 34741}, Lattice {-1, 4099, 29, 3318}, Lattice {12345, -6789, 181, 52772},
             Lattice {1000000, -1000000, 113, 59440}, Lattice {qint64(1) << 40, -5, 0, 33466}}) {
        EXPECT_DOUBLE_EQ(ValueNoise::lattice(c.i, c.j, c.seed), c.sixteenBits / 65535.0)
            << c.i << "," << c.j << " seed " << c.seed;
    }
    EXPECT_NEAR(ValueNoise::value(-2.25, -0.75, 29), 0.4512034063382162, 1e-12);
    EXPECT_NEAR(ValueNoise::value(3.6, -11.3, 71), 0.6863872947280076, 1e-12);
    EXPECT_NEAR(ValueNoise::value(-2.3, -7.75, 71), 0.664847562371252, 1e-12);
    EXPECT_NEAR(ValueNoise::value(-0.5, 3.25, 11), 0.44205362592507824, 1e-12);
    EXPECT_NEAR(ValueNoise::periodic(-1.5, -0.5, 16, 13), 0.3661669336995499, 1e-12);
    EXPECT_NEAR(ValueNoise::periodic(-1.5, -0.25, 16, 13), 0.3858341439688716, 1e-12);
    EXPECT_NEAR(ValueNoise::periodic(15.5, 31.5, 16, 13), 0.20855268177309833, 1e-12);
    EXPECT_NEAR(ValueNoise::periodic(-0.25, -100.75, 32, 23), 0.5352738368572137, 1e-12);
}

TEST(ValueNoiseTest, PeriodicNoiseRepeatsAlsoAcrossNegativeIndexes)
{
    // Quarter steps keep x + 16 exact, so both sides blend the same fractions.
    for (double x = -19.25; x < 19; x += 1.75) {
        for (double y = -9.5; y < 9; y += 2.25) {
            ASSERT_EQ(ValueNoise::periodic(x, y, 16, 113), ValueNoise::periodic(x + 16, y - 32, 16, 113))
                << x << " " << y;
        }
    }
    EXPECT_EQ(ValueNoise::periodic(-1, 0, 8, 5), ValueNoise::lattice(7, 0, 5));
    // A period below 1 does not divide by zero.
    EXPECT_EQ(ValueNoise::periodic(3.5, 2.5, 0, 5), ValueNoise::lattice(0, 0, 5));
}

TEST(ValueNoiseTest, PointsThatAreNotFiniteOrOutOfReachGiveZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double bad : {inf, -inf, nan, 1e300, -1e19}) {
        EXPECT_EQ(ValueNoise::value(bad, 1, 3), 0);
        EXPECT_EQ(ValueNoise::value(1, bad, 3), 0);
        EXPECT_EQ(ValueNoise::periodic(bad, 1, 64, 3), 0);
    }
}

} // namespace
