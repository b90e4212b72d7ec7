#include "DeskLitPaperMaterial.h"

#include "DeskPalette.h"
#include "DeskPaperLightMask.h"
#include "LampAppearance.h"
#include "PaperSurface.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The light screened over the night paper, d + a·s·(1 − d) for paper d, light s and strength a,
// as one picture drawn over it: per channel that is drawing over with an alpha of a·s; one alpha
// for all three, a·max(s), with the colour chosen so that the plain night paper comes out exact.
QImage makeLight(const QImage &mask, const QRegion &region, const LampRGB &light, double strength, QRgb paper)
{
    const double s[3] = {light.red, light.green, light.blue};
    const double d[3] = {qRed(paper) / 255.0, qGreen(paper) / 255.0, qBlue(paper) / 255.0};
    const double top = std::max({s[0], s[1], s[2]});
    double colour[3];
    for (int c = 0; c < 3; ++c)
        colour[c] = s[c] * (1 - d[c]) + d[c] * top;
    QImage image(mask.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (const QRect &band : region) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const uchar *in = mask.constScanLine(y);
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = band.left(); x <= band.right(); ++x) {
                const double a = strength * in[x] / 255.0;
                const auto level
                    = [a](double v) { return int(std::lround(std::clamp(a * v, 0.0, 1.0) * 255)); };
                out[x] = qRgba(level(colour[0]), level(colour[1]), level(colour[2]), level(top));
            }
        }
    }
    return image;
}

} // namespace

QImage DeskLitPaperMaterial::light(
    const DeskSceneLayout &scene, const QSize &size, const WritingPreferences &preferences)
{
    const LampAppearance lamp(preferences.lampWarmth, preferences.lampIntensity);
    const double strength = LampAppearance::paperTintOpacity * lightStrength * lamp.intensity();
    const QRgb paper = DeskPalette::nightPaperColor(preferences.paper);
    // One picture per scene, sheet, light and paper: they change with the window and the settings.
    struct Made {
        DeskSceneLayout scene {0, 0, 0, 0, DeskAccent::none, false};
        QSize size;
        LampRGB light {-1, -1, -1};
        double strength = -1;
        QRgb paper = 0;
        QImage image;
    };
    static Made made;
    if (made.image.isNull() || !(made.scene == scene) || made.size != size || !(made.light == lamp.lightRGB())
        || made.strength != strength || made.paper != paper) {
        made = {scene, size, lamp.lightRGB(), strength, paper,
            makeLight(DeskPaperLightMask::mask(scene, size), DeskPaperLightMask::region(scene, size),
                lamp.lightRGB(), strength, paper)};
    }
    return made.image;
}

void DeskLitPaperMaterial::paintLight(QPainter &painter, const QRectF &area, const DeskSceneLayout &scene,
    const QSizeF &size, const WritingPreferences &preferences)
{
    const QSize sheet = size.toSize();
    const QRegion lit = DeskPaperLightMask::region(scene, sheet) & area.toAlignedRect();
    if (lit.isEmpty())
        return;
    const QImage image = light(scene, sheet, preferences);
    for (const QRect &rect : lit)
        painter.drawImage(rect, image, rect);
}

void DeskLitPaperMaterial::paint(QPainter &painter, const QRectF &area, const DeskSceneLayout &scene,
    const QSizeF &size, const WritingPreferences &preferences, double feedOffset)
{
    PaperSurface::paint(painter, area, QPointF(0, feedOffset), size.width(), preferences, true);
    paintLight(painter, area, scene, size, preferences);
}
