/*
 * Checks how each writing font maps to font families and point sizes. The design's own family
 * names lead the candidate list, with no name listed twice. Every design reaches a face that the
 * setup installs or the application bundles. Only Georgia falls back to a serif, and requested
 * point sizes are bounded below and made finite.
 */
#include "WritingFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(WritingFontTest, TriesTheDesignsOwnNamesFirstInOrder)
{
    const struct {
        WritingFont font;
        QStringList designNames;
    } cases[] = {
        {WritingFont::courier, {"Courier"}},
        {WritingFont::americanTypewriter, {"AmericanTypewriter"}},
        {WritingFont::menlo, {"Menlo-Regular"}},
        {WritingFont::georgia, {"Georgia"}},
        {WritingFont::courierNew, {"CourierNewPSMT", "Courier New", "Courier"}},
        {WritingFont::typewriterLight, {"AmericanTypewriter-Light"}},
        {WritingFont::typewriterCondensed, {"AmericanTypewriter-Condensed"}},
        {WritingFont::monaco, {"Monaco"}},
        {WritingFont::ibmPlexMono, {"IBMPlexMono"}},
    };
    for (const auto &c : cases) {
        QStringList candidates = candidateFamilies(c.font);
        // Only the leading entries are compared, so further families may follow the design's own
        // names.
        EXPECT_EQ(candidates.mid(0, c.designNames.size()), c.designNames) << rawValue(c.font).toStdString();
        // removeDuplicates returns how many entries it dropped, so zero means no family appears
        // twice; it works on the local copy, not on the font's list.
        EXPECT_EQ(candidates.removeDuplicates(), 0) << rawValue(c.font).toStdString();
    }
}

TEST(WritingFontTest, EveryDesignHasAFaceShippedWithDebianOrTheApplication)
{
    // The faces scripts/setup installs or resources/fonts bundles; a design that names none of
    // them would always end on the generic fallback.
    const QStringList available = {"Nimbus Mono PS", "Liberation Mono", "DejaVu Sans Mono",
        "DejaVu Serif", "Special Elite", "IBM Plex Mono"};
    for (const WritingFont font : allCases<WritingFont>()) {
        const QStringList candidates = candidateFamilies(font);
        EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(), [&](const QString &family) {
            return available.contains(family);
        })) << rawValue(font).toStdString();
    }
}

TEST(WritingFontTest, OnlyGeorgiaFallsBackToASerif)
{
    for (const WritingFont font : allCases<WritingFont>()) {
        EXPECT_EQ(fallbackDesign(font),
            font == WritingFont::georgia ? WritingFontFallback::serif : WritingFontFallback::courier);
    }
}

TEST(WritingFontTest, PointSizeIsAtLeastOneAndFiniteOrTheDefault)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double requested;
        double expected;
    } cases[] = {
        {17.5, 17.5},
        {1, 1},
        {0, 1},
        {0.4, 1},
        {-12, 1},
        {-inf, 20},
        {inf, 20},
        {std::numeric_limits<double>::quiet_NaN(), 20},
        {400, 400},
    };
    // Values below 1, such as 0.4, 0 or negatives, become 1. NaN and either infinity become the
    // default 20. There is no upper cap: 400 passes through unchanged.
    for (const auto &c : cases)
        EXPECT_EQ(writingFontPointSize(c.requested), c.expected) << c.requested;
}

} // namespace
