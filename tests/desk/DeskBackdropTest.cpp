#include "DeskBackdrop.h"

#include <gtest/gtest.h>

#include "DeskEdgeAccent.h"
#include "DeskLampArtwork.h"
#include "DeskLeatherSurface.h"
#include "DeskMaterialTexture.h"
#include "DeskSceneLayout.h"

#include <QPainter>

#include <cmath>

namespace {

QImage render(const DeskBackdrop::Look &look, QSize size = {1000, 700})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    DeskBackdrop::paint(painter, QRectF(QPointF(0, 0), size), look);
    return image;
}

double meanLuminance(const QImage &image, const QRect &area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (area.width() * area.height());
}

TEST(DeskBackdrop, focusModeIsThePlainDeskWhateverTheFinishAndAccent)
{
    DeskBackdrop::Look plain;
    plain.focusMode = true;
    const QImage expected = render(plain);
    for (const DeskFinish finish : {DeskFinish::walnut, DeskFinish::leather, DeskFinish::felt}) {
        for (const DeskAccent accent : {DeskAccent::brassLamps, DeskAccent::envelope}) {
            DeskBackdrop::Look look = plain;
            look.finish = finish;
            look.accent = accent;
            look.nightMode = true;
            EXPECT_EQ(render(look), expected) << int(finish) << " " << int(accent);
        }
    }
    // The desk's charcoal in the corner (under the faintest of the middle's glow), nothing of
    // the magenta underneath.
    const QColor corner = expected.pixelColor(0, 0);
    EXPECT_NEAR(corner.red(), 26, 2);
    EXPECT_NEAR(corner.green(), 28, 2);
    EXPECT_NEAR(corner.blue(), 27, 2);
}

TEST(DeskBackdrop, pairedLampsStandMirroredEitherSideOfThePaper)
{
    DeskBackdrop::Look look;
    look.accent = DeskAccent::brassLamps;
    look.paperWidth = 560;
    const QImage lit = render(look);
    DeskBackdrop::Look bare = look;
    bare.accent = DeskAccent::none;
    const QImage plain = render(bare);
    // Lamps in the gutters change them; the paper's column stays the desk's.
    const QRect leftGutter(0, 0, 210, 700);
    EXPECT_GT(std::abs(meanLuminance(lit, leftGutter) - meanLuminance(plain, leftGutter)), 2.0);
    // On the plain desk everything but the lamps' artwork is symmetric, so the picture is its own
    // mirror image within a pixel's rounding.
    const QImage mirrored = lit.mirrored(true, false);
    int differing = 0;
    for (int y = 0; y < lit.height(); y += 2)
        for (int x = 0; x < lit.width(); x += 2)
            if (std::abs(qGray(lit.pixel(x, y)) - qGray(mirrored.pixel(x, y))) > 24)
                ++differing;
    EXPECT_LT(differing, lit.width() * lit.height() / 4 / 100) << "more than 1% of the desk is not mirrored";
}

TEST(DeskBackdrop, nightDarkensTheWoodAndTheObjectAtThePaperEdge)
{
    DeskBackdrop::Look day;
    day.finish = DeskFinish::walnut;
    day.accent = DeskAccent::envelope;
    DeskBackdrop::Look night = day;
    night.nightMode = true;
    const QImage dayImage = render(day);
    const QImage nightImage = render(night);
    const QRect corner(0, 600, 100, 100);
    EXPECT_NEAR(meanLuminance(nightImage, corner) / meanLuminance(dayImage, corner), 0.84, 0.03);

    const QRect envelope
        = DeskEdgeAccent::bounds(DeskAccent::envelope, QRectF(0, 0, 1000, 700), 640).toRect();
    ASSERT_FALSE(envelope.isEmpty());
    const QRect middle(envelope.center() - QPoint(8, 8), QSize(16, 16));
    EXPECT_LT(meanLuminance(nightImage, middle), 0.9 * meanLuminance(dayImage, middle));
}

TEST(DeskBackdrop, atNightOnlyTheObjectIsDimmedNotTheDeskAroundIt)
{
    for (const DeskAccent accent : {DeskAccent::sprig, DeskAccent::paperclip, DeskAccent::envelope}) {
        DeskBackdrop::Look look;
        look.finish = DeskFinish::felt;
        look.accent = accent;
        look.nightMode = true;
        DeskBackdrop::Look bare = look;
        bare.accent = DeskAccent::none;
        const QImage withObject = render(look);
        const QImage without = render(bare);
        const QRect box = DeskEdgeAccent::bounds(accent, QRectF(0, 0, 1000, 700), 640).toRect();
        ASSERT_FALSE(box.isEmpty());
        // The box's top-left corner holds none of the object, only the desk.
        for (const QPoint at : {box.topLeft() + QPoint(1, 1), box.bottomLeft() + QPoint(1, -1)})
            EXPECT_EQ(withObject.pixel(at), without.pixel(at)) << int(accent);
    }
    // Brightness −0.14 takes 36 levels off each channel of the object itself.
    DeskBackdrop::Look day;
    day.finish = DeskFinish::felt;
    day.accent = DeskAccent::envelope;
    DeskBackdrop::Look night = day;
    night.nightMode = true;
    const QPoint middle
        = DeskEdgeAccent::bounds(DeskAccent::envelope, QRectF(0, 0, 1000, 700), 640).toRect().center();
    const QColor lit = render(day).pixelColor(middle);
    const QColor dimmed = render(night).pixelColor(middle);
    EXPECT_NEAR(dimmed.red(), lit.red() - 36, 2);
    EXPECT_NEAR(dimmed.green(), lit.green() - 36, 2);
    EXPECT_NEAR(dimmed.blue(), lit.blue() - 36, 2);
}

TEST(DeskLeatherSurface, theGrainIsTheSameEveryTimeTilesAndStaysInItsGreys)
{
    const QImage grain = DeskLeatherSurface::makeGrain();
    ASSERT_EQ(grain.size(), QSize(512, 512));
    EXPECT_EQ(grain, DeskLeatherSurface::grainImage());

    int lowest = 255;
    int highest = 0;
    double inside = 0;
    double seam = 0;
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const int grey = qGray(grain.pixel(x, y));
            lowest = std::min(lowest, grey);
            highest = std::max(highest, grey);
        }
        inside += std::abs(qGray(grain.pixel(255, y)) - qGray(grain.pixel(256, y)));
        seam += std::abs(qGray(grain.pixel(511, y)) - qGray(grain.pixel(0, y)));
    }
    EXPECT_GE(lowest, 64);
    EXPECT_LE(highest, int(std::lround(0.76 * 255)));
    EXPECT_GT(highest - lowest, 40) << "a grain, not a flat grey";
    // Across the tile's edge the grain runs on as it does anywhere inside.
    EXPECT_LT(seam, 2 * inside + 512);
}

TEST(DeskLeatherSurface, greysAtChosenPixelsFollowTheRecipeStepByStep)
{
    // Worked out apart from this code: the warp, both crease layers, the height, the shading
    // with wrap-around neighbours (the corners) and the grey levels, with the same cell layout
    // of creases.
    const QImage &grain = DeskLeatherSurface::grainImage();
    const struct {
        int x, y, grey;
    } pixels[] = {{0, 0, 99}, {1, 0, 163}, {511, 0, 89}, {0, 511, 70}, {511, 511, 70}, {100, 200, 164},
        {255, 37, 161}, {400, 300, 170}, {77, 480, 93}, {137, 402, 178}, {300, 77, 119}, {256, 256, 140}};
    for (const auto &p : pixels)
        EXPECT_EQ(qGray(grain.pixel(p.x, p.y)), p.grey) << p.x << "," << p.y;
}

TEST(DeskLeatherSurface, creasesRepeatWithTheirPeriodAlsoBelowZero)
{
    for (const double x : {-70.3, -0.5, 3.25, 40.9}) {
        for (const double y : {-12.75, 0.1, 9.6}) {
            const double d = DeskLeatherSurface::creaseDistance(x, y, 16, 113);
            EXPECT_GE(d, 0);
            EXPECT_NEAR(DeskLeatherSurface::creaseDistance(x + 16, y - 32, 16, 113), d, 1e-9)
                << x << "," << y;
        }
    }
    EXPECT_EQ(DeskLeatherSurface::creaseDistance(std::nan(""), 1, 16, 113), 0);
}

} // namespace

namespace {

TEST(DeskMaterialTexture, everyFinishButCharcoalLaysItsPattern)
{
    const auto roughness = [](DeskFinish finish) {
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(100, 90, 80));
        QPainter painter(&image);
        DeskMaterialTexture::draw(painter, QRectF(0, 0, 200, 200), finish, false);
        painter.end();
        // How much neighbouring rows differ: a pattern, not the gentle sheen.
        double change = 0;
        for (int y = 1; y < 200; ++y)
            for (int x = 0; x < 200; x += 5)
                change += std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x, y - 1)));
        return change / (199 * 40);
    };
    EXPECT_LT(roughness(DeskFinish::charcoal), 0.02);
    for (const DeskFinish finish : {DeskFinish::walnut, DeskFinish::oak, DeskFinish::felt, DeskFinish::linen})
        EXPECT_GT(roughness(finish), 0.08) << int(finish);
}

TEST(DeskMaterialTexture, feltIsItsHairStrokesAloneOverTheDesk)
{
    // The felt has no sheen of its own (the backdrop lays one light over every finish): between
    // the short strokes the desk's colour shows untouched.
    for (const bool paired : {false, true}) {
        QImage image(300, 240, QImage::Format_RGB32);
        image.fill(QColor(40, 51, 46));
        QPainter painter(&image);
        DeskMaterialTexture::draw(painter, QRectF(0, 0, 300, 240), DeskFinish::felt, paired);
        painter.end();
        int untouched = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                untouched += image.pixelColor(x, y) == QColor(40, 51, 46) ? 1 : 0;
        EXPECT_GT(untouched, image.width() * image.height() * 6 / 10) << "paired " << paired;
    }
}

} // namespace

namespace {

TEST(DeskLampArtwork, theEmittersGlowHugsItWithinAFewPoints)
{
    for (const bool linen : {false, true}) {
        const QPointF emitter = linen
            ? QPointF(DeskSceneLayout::linenEmitterX, DeskSceneLayout::linenEmitterY)
            : QPointF(DeskSceneLayout::bronzeEmitterX, DeskSceneLayout::bronzeEmitterY);
        for (const double scale : {1.0, 1.5}) {
            const QSize size(qRound(160 * scale), qRound(270 * scale));
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            DeskLampArtwork::draw(painter, QRectF(QPointF(), size), linen, LampAppearance(0.65, 1));
            painter.end();
            const QPoint centre = (emitter * scale).toPoint();
            // The emitter itself shines in the light colour, warm at warmth 0.65.
            const QColor lit = image.pixelColor(centre);
            EXPECT_GT(lit.alpha(), 200);
            EXPECT_GT(lit.red(), lit.blue());
            // Under the shade, 24 lamp units below the source, is the desk: no glow reaches it.
            const QPoint below = ((emitter + QPointF(0, 24)) * scale).toPoint();
            EXPECT_EQ(qAlpha(image.pixel(below)), 0) << "linen " << linen << " scale " << scale;
        }
    }
}

} // namespace
