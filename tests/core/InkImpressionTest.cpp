/*
 * Tests the ink of each typed letter. From its index in the text, its UTF-16 code unit, an ink
 * buildup and a point size, InkImpression gives an opacity, a small offset, and a smudge spread
 * with its own opacity. Equal inputs give equal ink, strikes fall into heavy, plain and faint
 * kinds at fixed shares, and size scales only the distances. Out-of-range or non-finite buildup
 * and size are replaced, so the results stay finite.
 */
#include "InkImpression.h"

#include <gtest/gtest.h>

#include "GeometryInputs.h"

#include <limits>
#include <set>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Values worked out by hand from the strike rules for a few letters, one of each kind, so that a
// change to the hash, which would re-ink every document, shows up.
struct Known {
    const char *name;
    std::int64_t index;
    char16_t codeUnit;
    double buildup, pointSize;
    InkImpression expected;
};

// Builds an expected value by constructing any impression and overwriting all five public fields,
// so the constructor's own numbers play no part.
InkImpression impression(double opacity, double offsetX, double offsetY, double spread, double spreadOpacity)
{
    InkImpression ink(0, 0, 0, 20);
    ink.opacity = opacity;
    ink.offsetX = offsetX;
    ink.offsetY = offsetY;
    ink.spread = spread;
    ink.spreadOpacity = spreadOpacity;
    return ink;
}

class InkOfLetter : public testing::TestWithParam<Known> { };

TEST_P(InkOfLetter, matchesTheStrikeRules)
{
    const Known &k = GetParam();
    const InkImpression ink(k.index, k.codeUnit, k.buildup, k.pointSize);
    EXPECT_NEAR(ink.opacity, k.expected.opacity, 1e-12);
    EXPECT_NEAR(ink.offsetX, k.expected.offsetX, 1e-12);
    EXPECT_NEAR(ink.offsetY, k.expected.offsetY, 1e-12);
    EXPECT_NEAR(ink.spread, k.expected.spread, 1e-12);
    EXPECT_NEAR(ink.spreadOpacity, k.expected.spreadOpacity, 1e-12);
}

// Negative and very large indexes and a lone surrogate code unit are valid inputs with fixed
// expected ink. Each case is named after its param so a failure shows which kind broke.
INSTANTIATE_TEST_SUITE_P(InkImpression, InkOfLetter,
    testing::Values(Known {"heavy", 0, u'a', 0.55, 20, impression(0.9514, -0.05775, -0.1685, 0.3058, 0.454)},
        Known {"plain", 1, u'a', 0.55, 20, impression(0.9208, -0.05775, -0.08425, 0, 0)},
        Known {"faint", 19, u'a', 0.55, 20, impression(0.73434, -0.0385, 0.1685, 0, 0)},
        Known {"negativeIndexWraps", -1, u'W', 0.8, 30, impression(0.8254, -0.084, -0.279, 0, 0)},
        Known {"hugeIndexAndSurrogate", std::int64_t(1) << 40, 0xD800, 1, 12,
            impression(0.82, 0.021, 0.12, 0, 0)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(InkImpression, sameLetterSameInk)
{
    EXPECT_EQ(InkImpression(42, u'q', 0.3, 17), InkImpression(42, u'q', 0.3, 17));
    EXPECT_NE(InkImpression(42, u'q', 0.3, 17), InkImpression(43, u'q', 0.3, 17));
}

// For two hundred indexes, doubling the point size doubles the offsets and the spread and leaves
// both opacities unchanged.
TEST(InkImpression, sizeScalesOnlyOffsetsAndSpread)
{
    for (std::int64_t index = 0; index < 200; ++index) {
        const InkImpression small(index, u'e', 0.7, 20);
        const InkImpression large(index, u'e', 0.7, 40);
        EXPECT_DOUBLE_EQ(large.opacity, small.opacity);
        EXPECT_DOUBLE_EQ(large.spreadOpacity, small.spreadOpacity);
        EXPECT_DOUBLE_EQ(large.offsetX, 2 * small.offsetX);
        EXPECT_DOUBLE_EQ(large.offsetY, 2 * small.offsetY);
        EXPECT_DOUBLE_EQ(large.spread, 2 * small.spread);
    }
}

// With buildup 0 there is no sideways offset or smudge. The vertical offset at size 20 is a whole
// number of 0.065 steps, and every step from -3 to 3 appears over two thousand letters.
TEST(InkImpression, noBuildupMeansNoSmudgeOrSideways)
{
    std::set<long> rows;
    for (std::int64_t index = 0; index < 2000; ++index) {
        const InkImpression ink(index, u'm', 0, 20);
        EXPECT_EQ(ink.offsetX, 0);
        EXPECT_EQ(ink.spread, 0);
        EXPECT_GE(ink.opacity, 0.82);
        EXPECT_LE(ink.opacity, 1);
        const double step = ink.offsetY / 0.065;
        EXPECT_NEAR(step, std::round(step), 1e-9);
        rows.insert(std::lround(step));
    }
    EXPECT_EQ(rows, (std::set<long> {-3, -2, -1, 0, 1, 2, 3}));
}

// At full buildup, heavy strikes are fully opaque with smudge opacity 0.58. Both shares are
// checked to within two points over twenty thousand letters.
TEST(InkImpression, strikeKindsFollowTheirShares)
{
    // Heavy strikes smudge (about 24 in 100); faint ones are lighter than any plain one can be.
    int heavy = 0, faint = 0;
    const int letters = 20000;
    for (std::int64_t index = 0; index < letters; ++index) {
        const InkImpression ink(index, u'n', 1, 20);
        if (ink.spread > 0) {
            ++heavy;
            EXPECT_DOUBLE_EQ(ink.opacity, 1);
            EXPECT_DOUBLE_EQ(ink.spreadOpacity, 0.58);
        } else if (ink.opacity < 0.82) {
            ++faint;
        }
    }
    EXPECT_NEAR(heavy / double(letters), 0.24, 0.02);
    EXPECT_NEAR(faint / double(letters), 0.18, 0.02);
}

TEST(InkImpression, sanitisesBuildupAndSize)
{
    // For fifty indexes, compares the ink made from a bad value with the ink made from the value
    // it should be replaced by.
    const auto same = [](double buildup, double size, double asBuildup, double asSize) {
        for (std::int64_t index = 0; index < 50; ++index)
            EXPECT_EQ(
                InkImpression(index, u'x', buildup, size), InkImpression(index, u'x', asBuildup, asSize))
                << buildup << " " << size;
    };
    // Non-finite buildup becomes 0.55 and is otherwise clamped to 0..1; a non-finite size becomes
    // 20 and is otherwise clamped to 1..144.
    same(nan, 20, 0.55, 20);
    same(inf, 20, 0.55, 20);
    same(2, 20, 1, 20);
    same(-1, 20, 0, 20);
    same(0.5, nan, 0.5, 20);
    same(0.5, -inf, 0.5, 20);
    same(0.5, 0, 0.5, 1);
    same(0.5, 1000, 0.5, 144);
}

TEST(InkImpression, staysFiniteOverAnyInput)
{
    QRandomGenerator random(5);
    for (int i = 0; i < 20000; ++i) {
        // Indexes span the whole 64-bit range and code units run from 0x0000 to 0xFFFF.
        const auto index = std::int64_t(random.generate64());
        const InkImpression ink(index, char16_t(random.bounded(0x10000)), GeometryInputs::random(random),
            GeometryInputs::random(random));
        for (const double value : {ink.opacity, ink.offsetX, ink.offsetY, ink.spread, ink.spreadOpacity})
            ASSERT_TRUE(std::isfinite(value));
        // For every sample, opacity stays within 0.5 to 1 whatever the buildup.
        ASSERT_GE(ink.opacity, 0.5);
        ASSERT_LE(ink.opacity, 1);
    }
}

} // namespace
