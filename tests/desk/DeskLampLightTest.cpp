/*
 * Checks the paired desk lamps' light against values worked out by hand. It samples DeskLightPools
 * on the desk and DeskPaperLightMask on the paper at chosen points, and checks that their masks
 * are rebuilt for each scene and sheet size. It checks that a scene without lamps, without room
 * beside the paper, or without paper gives no light. Further tests follow that light as
 * DeskLitPaperMaterial screens it over the night paper, as it takes the place of LitPaperSurface's
 * wash, and as it cuts NightLighting's dark. The last two check that PaperStageLayers and
 * DeskBackdrop carry the scene through.
 */
#include <gtest/gtest.h>

#include "DeskBackdrop.h"
#include "DeskLightPools.h"
#include "DeskLitPaperMaterial.h"
#include "DeskPaperLightMask.h"
#include "InkTextView.h"
#include "LampAppearance.h"
#include "LitPaperSurface.h"
#include "NightInkContrast.h"
#include "NightLighting.h"
#include "PaperEditor.h"
#include "PaperStageLayers.h"
#include "PaperSurface.h"

#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

// A window 1400 × 900 with paper 720 wide from its top: gutters of 340, lamp scale 1.52.
DeskSceneLayout brassScene()
{
    // The fields run window width, window height, paper width, a fourth value left at 0, the
    // accent, and whether lamps are wanted (the last is false in the "lamps not wanted" case
    // below).
    return {1400, 900, 720, 0, DeskAccent::brassLamps, true};
}

// The same layout with the linen accent, which lights more weakly: 0.43 at (301, 461) against
// about 0.70 for brass nearby.
DeskSceneLayout linenScene()
{
    return {1400, 900, 720, 0, DeskAccent::linenLamps, true};
}

// The sheet has the scene's paper width and window height, so paper coordinates and window rows
// line up.
const QSize sheet(720, 900);

// Values worked out by hand from the lamps' layout and their light on the desk and the paper.
TEST(DeskLightPools, lightOnTheDeskFollowsEachLampsBeamTheRightOneMirrored)
{
    const DeskSceneLayout scene = brassScene();
    // Offsets given in lamp units are multiplied by s to become window points.
    const double s = scene.lampScale();
    struct Point {
        double x, y, light;
    };
    // x = 301 lies in the left gutter (0 to 340) and x = 1100 in the right one (1060 to 1400),
    // about the same distance from the window's middle at 700.
    const Point points[] = {
        // The left beam's centre 100 units below the source, 30 units towards the paper.
        {scene.leftEmitterX() + 30 * s, scene.emitterY() + 100 * s, 0.7139915341494109},
        {301, 460, 0.6997260406056757}, {1100, 460, 0.7018035614899792}, // the right lamp's beam, mirrored
        {200, 700, 0.1428240119310631}, {700, 450, 0}, // under the paper, between the beams
    };
    for (const Point &p : points)
        EXPECT_NEAR(DeskLightPools::light(scene, p.x, p.y), p.light, 1e-9) << p.x << "," << p.y;
    // The linen accent at nearly the same point gives about 0.43 against brass's 0.70.
    EXPECT_NEAR(DeskLightPools::light(linenScene(), 301, 461), 0.43009484438332257, 1e-9);

    // The mask samples the light at the centre of each two-point pixel.
    const QImage mask = DeskLightPools::mask(scene);
    // 700 × 450 is half of 1400 × 900, so each mask pixel stands for 2 × 2 points.
    ASSERT_EQ(mask.size(), QSize(700, 450));
    const struct {
        int column, row, alpha;
    } pixels[] = {{150, 230, 178}, {550, 230, 179}, {100, 350, 36}, {350, 225, 0}};
    for (const auto &p : pixels)
        EXPECT_EQ(qAlpha(mask.pixel(p.column, p.row)), p.alpha) << p.column << "," << p.row;
}

TEST(DeskLightPools, masksAreMadeAgainForAnotherSceneAndComeOutTheSame)
{
    // copy() keeps a snapshot of its own, so a later mask() call cannot change what is compared
    // even if the returned image shares its data.
    const QImage brass = DeskLightPools::mask(brassScene()).copy();
    const QImage linen = DeskLightPools::mask(linenScene()).copy();
    // The accents give different pixels, and asking for brass again gives brass's pixels back, so
    // a mask made for the linen scene is never served for brass.
    EXPECT_NE(brass, linen);
    EXPECT_EQ(DeskLightPools::mask(brassScene()), brass);

    const QImage paper = DeskPaperLightMask::mask(brassScene(), sheet).copy();
    EXPECT_NE(DeskPaperLightMask::mask(linenScene(), sheet), paper);
    // A narrower sheet must give a mask of another size, not the one made for 720 × 900.
    EXPECT_NE(DeskPaperLightMask::mask(brassScene(), QSize(700, 900)).size(), paper.size());
    EXPECT_EQ(DeskPaperLightMask::mask(brassScene(), sheet), paper);
}

TEST(DeskPaperLightMask, theLampsLightTheirOwnEdgeOfThePaperAndNothingBeyondTheirReach)
{
    const DeskSceneLayout scene = brassScene();
    const QImage mask = DeskPaperLightMask::mask(scene, sheet);
    ASSERT_EQ(mask.size(), sheet);
    // Columns 0 and 719 get the same alpha, so the two lamps mirror each other. At column 41 the
    // light has already fallen to nothing.
    const struct {
        int column, row, alpha;
    } pixels[] = {
        {0, 450, 245}, // at the left edge, where the beam is at its brightest
        {719, 450, 245}, // the right lamp's, mirrored
        {10, 450, 114},
        {5, 600, 148},
        {0, 350, 59}, // higher up, where the beam has only begun
        {41, 450, 0}, // the edge of the reach
        {360, 450, 0},
    };
    for (const auto &p : pixels)
        EXPECT_EQ(qAlpha(mask.pixel(p.column, p.row)), p.alpha) << p.column << "," << p.row;
    // At the same edge point linen gives 100 where brass gives 245.
    EXPECT_EQ(qAlpha(DeskPaperLightMask::mask(linenScene(), sheet).pixel(0, 450)), 100);
    EXPECT_EQ(qAlpha(DeskPaperLightMask::mask(linenScene(), sheet).pixel(3, 520)), 163);

    // Everything lit lies in the region the stage repaints as the paper feeds.
    const QRegion region = DeskPaperLightMask::region(scene, sheet);
    // Every third row keeps the scan quick. ASSERT stops at the first lit pixel found outside the
    // region, rather than reporting thousands.
    for (int y = 0; y < mask.height(); y += 3) {
        for (int x = 0; x < mask.width(); ++x) {
            if (qAlpha(mask.pixel(x, y)) > 0) {
                ASSERT_TRUE(region.contains(QPoint(x, y))) << x << "," << y;
            }
        }
    }
    // The region is shorter than the sheet, so feeding the paper repaints only a band, not the
    // whole height.
    EXPECT_LT(region.boundingRect().height(), sheet.height());
}

TEST(DeskPaperLightMask, withoutLampsOrWithoutPaperThereIsNoLight)
{
    // Each case fails a different condition: a window 399 high, gutters of (1000 − 720) / 2 = 140,
    // and the lamps flag set to false.
    const DeskSceneLayout cases[] = {
        {1400, 399, 720, 0, DeskAccent::brassLamps, true}, // too low a window
        {1000, 900, 720, 0, DeskAccent::brassLamps, true}, // gutters of 140
        {1400, 900, 720, 0, DeskAccent::brassLamps, false}, // lamps not wanted
    };
    for (const DeskSceneLayout &scene : cases) {
        EXPECT_TRUE(DeskPaperLightMask::region(scene, sheet).isEmpty());
        EXPECT_EQ(DeskPaperLightMask::light(scene, sheet, 0.5, 450), 0);
        EXPECT_EQ(DeskLightPools::light(scene, 301, 460), 0);
        // Painting the pools over a filled desk must leave every pixel as it was.
        QImage desk(200, 100, QImage::Format_RGB32);
        desk.fill(Qt::darkGray);
        const QImage before = desk.copy();
        QPainter painter(&desk);
        DeskLightPools::paint(painter, scene, LampAppearance(0.65, 1));
        painter.end();
        EXPECT_EQ(desk, before);
    }
    // A zero-sized sheet gives an empty region, yet mask() still returns an image that is not
    // null. The paint call below passes simply by returning.
    EXPECT_TRUE(DeskPaperLightMask::region(brassScene(), QSize(0, 0)).isEmpty());
    EXPECT_FALSE(DeskPaperLightMask::mask(brassScene(), QSize(0, 0)).isNull());
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    DeskLitPaperMaterial::paint(painter, QRectF(0, 0, 10, 10), brassScene(), QSizeF(0, 0), {}, 0);
}

TEST(DeskLitPaperMaterial, theLampsLightIsScreenedOverTheNightPaper)
{
    // Each channel is screened, d + a·s·(1 − d), where a = paperTintOpacity × lightStrength ×
    // intensity 0.9 × mask alpha. The 1.01 tolerance covers 8-bit rounding.
    for (const PaperKind kind : {PaperKind::ivory, PaperKind::white}) {
        for (const double warmth : {0.0, 1.0}) {
            WritingPreferences preferences;
            preferences.paper = kind;
            preferences.lampWarmth = warmth;
            preferences.lampIntensity = 0.9;
            const QColor night = PaperSurface::color(kind, true);
            QImage paper(sheet, QImage::Format_RGB32);
            paper.fill(night);
            QPainter painter(&paper);
            DeskLitPaperMaterial::paintLight(
                painter, QRectF(QPointF(), sheet), brassScene(), sheet, preferences);
            painter.end();

            // Built with the same warmth and intensity as the preferences, so lightRGB() is the
            // colour the material used.
            const LampAppearance lamp(warmth, 0.9);
            const LampRGB light = lamp.lightRGB();
            for (const QPoint at : {QPoint(0, 450), QPoint(10, 450), QPoint(719, 600)}) {
                const double mask = qAlpha(DeskPaperLightMask::mask(brassScene(), sheet).pixel(at)) / 255.0;
                const double a
                    = LampAppearance::paperTintOpacity * DeskLitPaperMaterial::lightStrength * 0.9 * mask;
                const auto screened = [a](double d, double s) { return 255 * (d + a * s * (1 - d)); };
                const QColor lit = paper.pixelColor(at);
                EXPECT_NEAR(lit.red(), screened(night.redF(), light.red), 1.01) << at.x() << "," << at.y();
                EXPECT_NEAR(lit.green(), screened(night.greenF(), light.green), 1.01);
                EXPECT_NEAR(lit.blue(), screened(night.blueF(), light.blue), 1.01);
            }
            EXPECT_GT(luminance(paper.pixelColor(0, 450)), luminance(night) * 1.5)
                << "the edge is visibly lit";
            // At (360, 450) the mask is 0, so a = 0 and the night colour must come through
            // exactly.
            EXPECT_EQ(paper.pixelColor(360, 450), night);
        }
    }
}

// A contrast of 4.5 is required with the weakest ink strength. The head positions 48 and 672 are
// mirrored about the middle of the 720 sheet.
TEST(DeskLitPaperMaterial, nightInkStaysReadableWhereverTheLampsLightThePaperMost)
{
    for (const PaperKind kind : {PaperKind::ivory, PaperKind::cream, PaperKind::white}) {
        for (const double warmth : {0.0, 0.65, 1.0}) {
            WritingPreferences preferences;
            preferences.nightMode = true;
            preferences.paper = kind;
            preferences.lampWarmth = warmth;
            preferences.lampIntensity = 1;
            preferences.inkStrength = WritingPreferences::inkStrengthRange.minimum;
            // Smooth paper, so that the brightest point is the light's, not a fleck of the grain.
            preferences.paperTexture = PaperTexture::smooth;
            // editorInk shows a real editor and reads its text colour, so the ink is whatever the
            // editor picks for these preferences.
            const QColor ink = editorInk(preferences);

            // The machine's lamp near either edge too: its wash is not laid over the lamps' light.
            for (const double headX : {48.0, 360.0, 672.0}) {
                QImage paper(sheet, QImage::Format_RGB32);
                QPainter painter(&paper);
                LitPaperSurface::paint(
                    painter, QRectF(QPointF(), sheet), sheet, headX, 500, preferences, 0, brassScene());
                painter.end();
                // brightestPixel samples every second pixel, so the brightest spot is found to
                // within a pixel.
                const QColor brightest = brightestPixel(paper);
                EXPECT_GE(inkContrast(ink, brightest), 4.5)
                    << int(kind) << " " << warmth << " head " << headX << " paper "
                    << brightest.name().toStdString() << " ink " << ink.name(QColor::HexArgb).toStdString();
            }
        }
    }
}

TEST(LitPaperSurface, pairedLampsLightThePaperInsteadOfTheMachinesLampsWash)
{
    WritingPreferences preferences;
    preferences.nightMode = true;
    // The same feed offset of 37 goes into every path, so the grain lines up and the images can be
    // compared pixel for pixel.
    const auto lit = [&](const std::optional<DeskSceneLayout> &scene) {
        QImage paper(sheet, QImage::Format_RGB32);
        QPainter painter(&paper);
        LitPaperSurface::paint(painter, QRectF(QPointF(), sheet), sheet, 360, 500, preferences, 37, scene);
        return paper;
    };
    QImage plain(sheet, QImage::Format_RGB32);
    QPainter painter(&plain);
    PaperSurface::paint(painter, QRectF(QPointF(), sheet), QPointF(0, 37), 720, preferences, true);
    painter.end();
    QImage washed = plain.copy();
    painter.begin(&washed);
    LitPaperSurface::paintWash(painter, 360, 500, preferences);
    painter.end();

    // With no scene, or with lamps that have no room, the surface is the plain paper with the
    // machine lamp's wash laid over it.
    EXPECT_EQ(lit(std::nullopt), washed);
    EXPECT_EQ(lit(DeskSceneLayout(1000, 900, 720, 0, DeskAccent::brassLamps, true)), washed)
        << "lamps without room beside the paper";
    const QImage paired = lit(brassScene());
    QImage material(sheet, QImage::Format_RGB32);
    painter.begin(&material);
    DeskLitPaperMaterial::paint(painter, QRectF(QPointF(), sheet), brassScene(), sheet, preferences, 37);
    painter.end();
    // With paired lamps the result is exactly the material's output, so no wash is added on top.
    EXPECT_EQ(paired, material);
    EXPECT_EQ(paired.pixel(360, 450), plain.pixel(360, 450)) << "the middle lies beyond the lamps' reach";
    EXPECT_NE(paired.pixel(0, 450), plain.pixel(0, 450));
}

TEST(NightLighting, pairedLampsCutTheirLightOnThePaperOutOfTheDark)
{
    const DeskSceneLayout scene = brassScene();
    // paired chooses the overload that takes the scene and sheet. Without it, the dark is painted
    // as if there were no lamps.
    const auto dark = [&](bool paired, double headX) {
        QImage image(sheet, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        NightLighting lighting;
        if (paired)
            lighting.paint(painter, QRectF(QPointF(), sheet), headX, 500, 0.82, scene, sheet);
        else
            lighting.paint(painter, QRectF(QPointF(), sheet), headX, 500, 0.82);
        return image;
    };
    const QImage mask = DeskPaperLightMask::mask(scene, sheet);
    const QRegion region = DeskPaperLightMask::region(scene, sheet);
    for (const double headX : {48.0, 360.0}) {
        const QImage plain = dark(false, headX);
        const QImage paired = dark(true, headX);
        for (int y = 0; y < sheet.height(); y += 5) {
            for (int x = 0; x < sheet.width(); x += 3) {
                const int expected
                    = int(std::lround(qAlpha(plain.pixel(x, y)) * (1 - qAlpha(mask.pixel(x, y)) / 255.0)));
                ASSERT_NEAR(qAlpha(paired.pixel(x, y)), expected, 1) << x << "," << y << " head " << headX;
                // Outside the lamps' region the whole pixel, colour included, must be untouched.
                if (!region.contains(QPoint(x, y))) {
                    ASSERT_EQ(paired.pixel(x, y), plain.pixel(x, y));
                }
            }
        }
        // Where the light is brightest hardly any dark is left.
        EXPECT_LT(qAlpha(paired.pixel(0, 450)), 12);
    }
    // A scene whose lamps are not shown leaves the dark as it is.
    QImage image(sheet, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    NightLighting lighting;
    lighting.paint(painter, QRectF(QPointF(), sheet), 360, 500, 0.82,
        DeskSceneLayout(1400, 399, 720, 0, DeskAccent::brassLamps, true), sheet);
    painter.end();
    EXPECT_EQ(image, dark(false, 360));
}

TEST(PaperStageLayers, byNightPairedLampsLightThePapersEdgesWhichStayPutAsThePaperFeeds)
{
    PaperStageLayers layers;
    PaperStageLayers::State state;
    state.preferences.nightMode = true;
    state.nightBlend = 1;
    state.paper = QSizeF(sheet);
    state.viewportHeight = 750;
    state.headX = 360;
    state.lampX = 360;
    state.railY = 500;
    // setState runs at each call, so changes made to state between calls take effect at the next
    // paint. Under and over layers are painted at the same paper offset.
    const auto paint = [&] {
        layers.setState(state);
        QImage image(sheet, QImage::Format_RGB32);
        QPainter painter(&image);
        layers.paintUnder(painter, image.rect(), QPointF(0, 120));
        layers.paintOver(painter, image.rect(), QPointF(0, 120));
        return image;
    };
    const QImage plain = paint();
    EXPECT_TRUE(layers.paperLightRegion().isEmpty());
    state.deskScene = brassScene();
    const QImage paired = paint();
    // Column 1 at row 450 sits in the lamp's brightest edge. Row 100 in the middle is out of its
    // reach and must match.
    EXPECT_GT(luminance(paired.pixelColor(1, 450)), 3 * luminance(plain.pixelColor(1, 450)));
    EXPECT_EQ(paired.pixel(360, 100), plain.pixel(360, 100));
    EXPECT_EQ(layers.paperLightRegion(), DeskPaperLightMask::region(brassScene(), sheet));
    // The lit edge lies in the fixed region, so it is not scrolled with the paper as it feeds.
    EXPECT_TRUE(layers.fixedRegion().contains(QPoint(1, 450)));

    // By day the paper is the day paper, lamps or not.
    state.preferences.nightMode = false;
    state.nightBlend = 0;
    const QImage day = paint();
    EXPECT_TRUE(layers.paperLightRegion().isEmpty());
    // By day, removing the scene must not change a pixel.
    state.deskScene.reset();
    EXPECT_EQ(paint(), day);
}

TEST(DeskBackdrop, theSceneStandsTheLampsBesideThePaperOnlyWhenThereAreLampsAndRoom)
{
    DeskBackdrop::Look look;
    look.accent = DeskAccent::linenLamps;
    look.paperWidth = 720;
    const QRectF desk(0, 0, 1400, 900);
    // A 1400 × 900 desk with paper 720 wide must give exactly linenScene's layout.
    const DeskSceneLayout scene = DeskBackdrop::scene(desk, look);
    EXPECT_TRUE(scene.isVisible());
    EXPECT_TRUE(scene.linen());
    EXPECT_EQ(scene, linenScene());
    look.focusMode = true;
    // Focus mode and the envelope accent each hide the lamps even though there is room.
    EXPECT_FALSE(DeskBackdrop::scene(desk, look).isVisible());
    look.focusMode = false;
    look.accent = DeskAccent::envelope;
    EXPECT_FALSE(DeskBackdrop::scene(desk, look).isVisible());
}

} // namespace
