/*
 * Paints the paired lamps' light pools on the desk. light combines both lamps' desktopLight at a
 * window point, makeMask samples it into an alpha mask of maskScale points per pixel, tinted turns
 * that into a premultiplied image in the light colour, and paint screens it over the window. mask
 * and paint each keep one cached image, rebuilt only when the scene changes, or for paint also the
 * appearance.
 */
#include "DeskLightPools.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Beyond these distances above and below its source a lamp lights nothing (in lamp units).
constexpr double lightAbove = 12;
constexpr double lightBelow = 370;

QImage makeMask(const DeskSceneLayout &scene)
{
    const int scale = DeskLightPools::maskScale;
    // Rounded up so the mask covers the window's last partial pixel.
    const QSize size(
        int(std::ceil(scene.windowWidth() / scale)), int(std::ceil(scene.windowHeight() / scale)));
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    if (!scene.isVisible())
        return mask;
    const double s = scene.lampScale();
    // Only rows within the beams' vertical reach are sampled and the rest stay 0; both ends are
    // clamped to the mask, so a band off the window gives an empty loop.
    const int first = std::max(int(std::floor((scene.emitterY() - lightAbove * s) / scale)), 0);
    const int last = std::min(int(std::ceil((scene.emitterY() + lightBelow * s) / scale)), size.height() - 1);
    for (int row = first; row <= last; ++row) {
        uchar *line = mask.scanLine(row);
        const double y = (row + 0.5) * scale;
        for (int column = 0; column < size.width(); ++column)
            line[column] = uchar(std::lround(DeskLightPools::light(scene, (column + 0.5) * scale, y) * 255));
    }
    return mask;
}

// The mask in the light's colour, at the opacity it is screened with.
QImage tinted(const QImage &mask, const LampAppearance &appearance)
{
    const LampRGB rgb = appearance.lightRGB();
    const double opacity = DeskLightPools::strength * appearance.intensity();
    QImage image(mask.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < mask.height(); ++y) {
        const uchar *in = mask.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            const double a = opacity * in[x] / 255.0;
            // Premultiplied: each channel is already scaled by the alpha a.
            const auto level = [a](double v) { return int(std::lround(a * v * 255)); };
            out[x] = qRgba(level(rgb.red), level(rgb.green), level(rgb.blue), level(1));
        }
    }
    return image;
}

} // namespace

double DeskLightPools::light(const DeskSceneLayout &scene, double x, double y)
{
    if (!scene.isVisible())
        return 0;
    const double s = scene.lampScale();
    const double below = (y - scene.emitterY()) / s;
    // Each lamp's own units run from its source towards the paper: the right lamp's mirrored.
    const double left = DeskSceneLayout::desktopLight((x - scene.leftEmitterX()) / s, below, scene.linen());
    const double right = DeskSceneLayout::desktopLight((scene.rightEmitterX() - x) / s, below, scene.linen());
    // Screen combination of the two lamps: 0.5 and 0.5 give 0.75, and the result never exceeds 1.
    return 1 - (1 - left) * (1 - right);
}

QImage DeskLightPools::mask(const DeskSceneLayout &scene)
{
    static DeskSceneLayout madeFor(0, 0, 0, 0, DeskAccent::none, false);
    static QImage made;
    // The null image forces the first build whatever the placeholder scene holds.
    if (made.isNull() || !(scene == madeFor)) {
        madeFor = scene;
        made = makeMask(scene);
    }
    return made;
}

void DeskLightPools::paint(QPainter &painter, const DeskSceneLayout &scene, const LampAppearance &appearance)
{
    if (!scene.isVisible())
        return;
    static DeskSceneLayout madeFor(0, 0, 0, 0, DeskAccent::none, false);
    static LampAppearance madeWith(-1, -1);
    static QImage pools;
    if (pools.isNull() || !(scene == madeFor) || !(appearance == madeWith)) {
        madeFor = scene;
        madeWith = appearance;
        pools = tinted(mask(scene), appearance);
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scales the mask back up by maskScale to window points; smooth scaling keeps the pool's edges
    // soft.
    painter.drawImage(
        QRectF(0, 0, pools.width() * double(maskScale), pools.height() * double(maskScale)), pools);
    painter.restore();
}
