/*
 * Tests the desk scene around the paper: the gutter beside it, the lamp scale, where the lamps,
 * their light sources and their feet sit, and two light functions, one for the beam on the desk
 * and one for the light falling on the paper. The constructor takes window width and height, paper
 * width, paper top, an accent and whether lamps are wanted. Bad inputs are replaced, and a random
 * sweep requires every derived value to stay finite. Lamps are laid out even when hidden.
 */
#include "DeskSceneLayout.h"

#include <gtest/gtest.h>

#include "GeometryInputs.h"

#include <limits>

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(DeskSceneLayout, placesBronzeLampsInAWideWindow)
{
    // The gutter is (1400 - 720) / 2 = 340. The right lamp sits at 1400 - 70.8 - 160 × 1.52 =
    // 1086, the mirror of the left one for a lamp 160 wide at scale 1.
    const DeskSceneLayout scene(1400, 800, 720, 58, DeskAccent::brassLamps, true);
    EXPECT_FALSE(scene.linen());
    EXPECT_TRUE(scene.isVisible());
    EXPECT_DOUBLE_EQ(scene.gutter(), 340);
    EXPECT_DOUBLE_EQ(scene.lampScale(), 1.52); // (340 - 44) / 160 = 1.85, capped
    EXPECT_DOUBLE_EQ(scene.leftLampX(), 70.8);
    // Lamp parts are unscaled distances times the scale; the lamp top is 225.5433 scaled units
    // above the foot line at 488.
    EXPECT_DOUBLE_EQ(scene.lampTop(), 488 - 225.5433 * 1.52);
    EXPECT_DOUBLE_EQ(scene.rightLampX(), 1086);
    EXPECT_DOUBLE_EQ(scene.leftEmitterX(), 70.8 + 112.5853 * 1.52);
    EXPECT_DOUBLE_EQ(scene.rightEmitterX(), 1400 - (70.8 + 112.5853 * 1.52));
    EXPECT_DOUBLE_EQ(scene.emitterY(), scene.lampTop() + 67.0969 * 1.52);
    EXPECT_DOUBLE_EQ(scene.leftFootX(), 70.8 + 46.8735 * 1.52);
    EXPECT_DOUBLE_EQ(scene.footY(), 488);
    EXPECT_DOUBLE_EQ(scene.edgeLightCenterY(), scene.emitterY() + 152);
}

TEST(DeskSceneLayout, linenLampsUseTheirOwnLightSource)
{
    const DeskSceneLayout scene(1400, 800, 720, 58, DeskAccent::linenLamps, true);
    EXPECT_TRUE(scene.linen());
    EXPECT_DOUBLE_EQ(scene.leftEmitterX(), 70.8 + 60.0325 * 1.52);
    EXPECT_DOUBLE_EQ(scene.emitterY(), scene.lampTop() + 100.1217 * 1.52);
    EXPECT_FALSE(DeskSceneLayout(1400, 800, 720, 58, DeskAccent::none, true).linen());
}

// A width of 1032 gives a gutter of 156 and shows the lamps, while 1030 gives 155 and hides them.
// A height of 400 is enough and 399 is not, and lamps that are not wanted never show.
TEST(DeskSceneLayout, lampsNeedRoomAndWanting)
{
    const struct {
        double width, height;
        bool enabled, visible;
    } cases[] {{1032, 800, true, true}, {1030, 800, true, false}, {1030, 800, false, false},
        {1400, 400, true, true}, {1400, 399, true, false}, {1400, 800, false, false},
        {600, 800, true, false}};
    for (const auto &c : cases) {
        const DeskSceneLayout scene(c.width, c.height, 720, 58, DeskAccent::brassLamps, c.enabled);
        EXPECT_EQ(scene.isVisible(), c.visible) << c.width << "×" << c.height;
    }
    // Hidden lamps are still laid out.
    const DeskSceneLayout hidden(1400, 800, 720, 58, DeskAccent::none, false);
    EXPECT_DOUBLE_EQ(hidden.leftLampX(), 70.8);
    // With the lamps hidden, no light reaches the paper.
    EXPECT_EQ(hidden.paperLight(0, 400), 0);
}

TEST(DeskSceneLayout, smallGuttersClampScaleAndPosition)
{
    // Here the gutter is 20, so (20 - 44) / 160 is negative and the scale stops at its floor of
    // 0.1.
    const DeskSceneLayout narrow(760, 100, 720, 58, DeskAccent::brassLamps, true);
    EXPECT_DOUBLE_EQ(narrow.lampScale(), 0.1);
    EXPECT_DOUBLE_EQ(narrow.leftLampX(), 12);
    EXPECT_DOUBLE_EQ(narrow.lampTop(), 70);
    // A window narrower than the paper gives a gutter of 0, not a negative one.
    const DeskSceneLayout overlapping(500, 800, 720, 58, DeskAccent::brassLamps, true);
    EXPECT_DOUBLE_EQ(overlapping.gutter(), 0);
}

TEST(DeskSceneLayout, sanitisesItsInputs)
{
    // NaN and infinite sizes fall back to 1 and a non-finite paper top to 58. A negative top
    // clamps to 0, and a window width below 1 is raised to 1.
    const DeskSceneLayout bad(nan, -inf, inf, nan, DeskAccent::brassLamps, true);
    EXPECT_EQ(bad.windowWidth(), 1);
    EXPECT_EQ(bad.windowHeight(), 1);
    EXPECT_EQ(bad.paperWidth(), 1);
    EXPECT_EQ(bad.paperTop(), 58);
    EXPECT_EQ(DeskSceneLayout(1400, 800, 720, -5, DeskAccent::none, true).paperTop(), 0);
    EXPECT_EQ(DeskSceneLayout(1400, 800, 720, inf, DeskAccent::none, true).paperTop(), 58);
    EXPECT_EQ(DeskSceneLayout(0.2, -7, 0, 3, DeskAccent::none, true).windowWidth(), 1);
}

TEST(DeskSceneLayout, comparesAndHashesByValue)
{
    // Equality and hashing go by the resulting layout, so an accent that lays out like brass lamps
    // matches, while linen lamps or a paper top moved by one pixel differ.
    const DeskSceneLayout a(1400, 800, 720, 58, DeskAccent::brassLamps, true);
    const DeskSceneLayout b(1400, 800, 720, 58, DeskAccent::sprig,
        true); // any other accent is bronze
    const DeskSceneLayout c(1400, 800, 720, 58, DeskAccent::linenLamps, true);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a, 9), qHash(b, 9));
    EXPECT_NE(a, c);
    EXPECT_NE(qHash(a), qHash(c));
    EXPECT_NE(a, DeskSceneLayout(1400, 800, 720, 59, DeskAccent::brassLamps, true));
}

TEST(DeskSceneLayout, desktopLightBeam)
{
    // desktopLight takes a point relative to the light source in unscaled lamp units, with x
    // across and y growing downward. The beam's centre line starts at x = 8 and moves out by 0.22
    // per unit of drop (0.32 for linen), so at y = 100 it is at 30 or 40.
    for (const bool linen : {false, true}) {
        EXPECT_DOUBLE_EQ(DeskSceneLayout::desktopLight(8, 0, linen),
            0.31640625); // S(12/32) at the beam's centre
        EXPECT_EQ(DeskSceneLayout::desktopLight(8, -12, linen),
            0); // nothing above the shade
        EXPECT_EQ(DeskSceneLayout::desktopLight(100, 370, linen),
            0); // faded out far below
        EXPECT_EQ(DeskSceneLayout::desktopLight(100, 5000, linen), 0);
        EXPECT_EQ(DeskSceneLayout::desktopLight(nan, 10, linen), 0);
        EXPECT_EQ(DeskSceneLayout::desktopLight(10, inf, linen), 0);
        // Symmetric about a centre that drifts outward as the beam falls.
        const double centre = (linen ? 0.32 : 0.22) * 100 + 8;
        EXPECT_DOUBLE_EQ(DeskSceneLayout::desktopLight(centre + 30, 100, linen),
            DeskSceneLayout::desktopLight(centre - 30, 100, linen));
        EXPECT_GT(DeskSceneLayout::desktopLight(centre, 100, linen),
            DeskSceneLayout::desktopLight(centre + 30, 100, linen));
    }
    // The linen beam is wider.
    EXPECT_GT(DeskSceneLayout::desktopLight(120, 100, true), DeskSceneLayout::desktopLight(120, 100, false));
}

TEST(DeskSceneLayout, paperLightFadesInFromTheEdge)
{
    const DeskSceneLayout scene(1400, 800, 720, 58, DeskAccent::brassLamps, true);
    const double y = scene.edgeLightCenterY();
    // This is the lamp's value where its light meets the paper edge: the gutter and the light
    // height are taken relative to the left emitter and divided by the scale to get back to
    // unscaled lamp units.
    const double lamp
        = DeskSceneLayout::desktopLight((scene.gutter() - scene.leftEmitterX()) / scene.lampScale(),
            (y - scene.emitterY()) / scene.lampScale(), false);
    ASSERT_GT(lamp, 0);
    // At the edge the paper gets 2.25 times that value, capped at 1. It falls to 0 by 42 pixels
    // in, and nothing left of the edge is lit.
    EXPECT_DOUBLE_EQ(scene.paperLight(0, y), std::min(2.25 * lamp, 1.0));
    EXPECT_GT(scene.paperLight(0, y), scene.paperLight(20, y));
    EXPECT_GT(scene.paperLight(41.9, y), 0);
    EXPECT_EQ(scene.paperLight(42, y), 0);
    EXPECT_EQ(scene.paperLight(-1, y), 0);
    EXPECT_EQ(scene.paperLight(nan, y), 0);
    EXPECT_EQ(scene.paperLight(10, -inf), 0);
}

// Over twenty thousand seeded random scenes, every derived value stays finite, the scale stays
// within 0.1 to 1.52, and both light functions stay within 0 to 1.
TEST(DeskSceneLayout, staysFiniteOverAnyInput)
{
    QRandomGenerator random(17);
    const DeskAccent accents[] {DeskAccent::none, DeskAccent::brassLamps, DeskAccent::linenLamps};
    for (int i = 0; i < 20000; ++i) {
        const DeskSceneLayout scene(GeometryInputs::random(random), GeometryInputs::random(random),
            GeometryInputs::random(random), GeometryInputs::random(random), accents[random.bounded(3)],
            random.bounded(2));
        for (const double value : {scene.windowWidth(), scene.windowHeight(), scene.paperWidth(),
                 scene.paperTop(), scene.lampScale(), scene.leftLampX(), scene.lampTop(), scene.gutter(),
                 scene.rightLampX(), scene.leftEmitterX(), scene.rightEmitterX(), scene.emitterY(),
                 scene.leftFootX(), scene.footY(), scene.edgeLightCenterY()})
            ASSERT_TRUE(std::isfinite(value));
        ASSERT_GE(scene.lampScale(), 0.1);
        ASSERT_LE(scene.lampScale(), 1.52);
        const double paper = scene.paperLight(GeometryInputs::random(random), GeometryInputs::random(random));
        ASSERT_TRUE(paper >= 0 && paper <= 1);
        const double desk = DeskSceneLayout::desktopLight(
            GeometryInputs::random(random), GeometryInputs::random(random), random.bounded(2));
        ASSERT_TRUE(desk >= 0 && desk <= 1);
    }
}

} // namespace
