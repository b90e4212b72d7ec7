/*
 * Builds the leather grain once as a tiling grey image shaded by its height, and lays it over the
 * desk in soft light: creaseDistance gives cell creases, makeGrain warps noise and two crease
 * scales into a height field and shades it, grainImage keeps one copy and draw tiles it.
 */
#include "DeskLeatherSurface.h"

#include "ValueNoise.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double noise(qint64 period, quint64 seed, double u, double v)
{
    return ValueNoise::periodic(u, v, period, seed);
}

// Modulo that stays in [0, period): −1 with period 64 gives 63.
qint64 wrapped(qint64 index, qint64 period)
{
    const qint64 rest = index % period;
    return rest < 0 ? rest + period : rest;
}

} // namespace

double DeskLeatherSurface::creaseDistance(double x, double y, qint64 period, quint64 seed)
{
    // Non-finite or huge coordinates give 0, so the floor and qint64 conversions below stay
    // defined.
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e15 || std::abs(y) > 1e15)
        return 0;
    const qint64 p = std::max<qint64>(period, 1);
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    double nearest = 1e9;
    double second = 1e9;
    for (int dj = -1; dj <= 1; ++dj) {
        for (int di = -1; di <= 1; ++di) {
            const qint64 i = qint64(fx) + di;
            const qint64 j = qint64(fy) + dj;
            // The jitter comes from the wrapped index while the centre sits in the unwrapped cell,
            // so the pattern repeats every period cells.
            const qint64 wi = wrapped(i, p);
            const qint64 wj = wrapped(j, p);
            // One centre per cell, kept away from the cell's edges so creases stay cells apart.
            const double cx = double(i) + 0.15 + 0.7 * ValueNoise::lattice(wi, wj, seed);
            const double cy = double(j) + 0.15 + 0.7 * ValueNoise::lattice(wi, wj, seed ^ 0x5bd1e995u);
            const double d = std::hypot(x - cx, y - cy);
            if (d < nearest) {
                second = nearest;
                nearest = d;
            } else if (d < second) {
                second = d;
            }
        }
    }
    return (second - nearest) / 2;
}

QImage DeskLeatherSurface::makeGrain()
{
    constexpr int n = imageSize;
    std::vector<double> height(size_t(n) * n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Each noise period times its step is 512, and d1's 64 cells of 8 pixels and d2's 16
            // of 32 also make 512, so the image meets itself across its edges without a seam.
            const double wx = (noise(16, 13, x / 32.0, y / 32.0) - 0.5) * 10
                + (noise(32, 23, x / 16.0, y / 16.0) - 0.5) * 2.5;
            const double wy = (noise(16, 41, x / 32.0, y / 32.0) - 0.5) * 10
                + (noise(32, 53, x / 16.0, y / 16.0) - 0.5) * 2.5;
            const double d1 = creaseDistance((x + wx) / 8, (y + wy) / 8, 64, 71);
            const double d2 = creaseDistance((x + 2 * wx) / 32, (y + 2 * wy) / 32, 16, 113);
            height[size_t(y) * n + x] = noise(256, 149, x / 2.0, y / 2.0) * 0.028
                + (1 - std::exp(-3.4 * d1)) * 0.66 - 0.09 * std::exp(-24 * d2);
        }
    }
    // Wraps ±1 around the border so the slopes there use the opposite side.
    const auto h = [&](int x, int y) { return height[size_t((y + n) % n) * n + size_t((x + n) % n)]; };

    QImage image(n, n, QImage::Format_RGB32);
    for (int y = 0; y < n; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < n; ++x) {
            const double gx = (h(x - 1, y) - h(x + 1, y)) * 1.5;
            const double gy = (h(x, y - 1) - h(x, y + 1)) * 1.5;
            // Shading of the slope against a fixed light; a flat spot gives 0.39, so value starts
            // from 0.505.
            const double light = (-0.56 * gx - 0.73 * gy + 0.39) / std::sqrt(gx * gx + gy * gy + 1);
            const double value = (light - 0.39) * 0.57 + 0.505 + std::min(h(x, y) - 0.19, 0.0) * 0.21
                + (noise(8, 181, x / 64.0, y / 64.0) - 0.5) * 0.025;
            // Values under 0.25 drop to grey 64, and the top is capped at 0.76, grey 194.
            const int grey = value < 0.25 ? 64 : int(std::lround(std::min(value, 0.76) * 255));
            line[x] = qRgb(grey, grey, grey);
        }
    }
    return image;
}

const QImage &DeskLeatherSurface::grainImage()
{
    // Built on the first call only; the language keeps that a single build even under concurrent
    // first calls.
    static const QImage image = makeGrain();
    return image;
}

void DeskLeatherSurface::draw(QPainter &painter, const QRectF &rect, double strength)
{
    if (strength < 0 || rect.isEmpty())
        return;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setOpacity(painter.opacity() * std::min(strength, 1.0) * 0.66);
    painter.setCompositionMode(QPainter::CompositionMode_SoftLight);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QBrush brush(grainImage());
    // Scaling by 0.5 puts two grain pixels in each point, and the translation anchors the tiles at
    // the rect's corner.
    brush.setTransform(QTransform::fromScale(0.5, 0.5) * QTransform::fromTranslate(rect.left(), rect.top()));
    painter.fillRect(rect, brush);
    painter.restore();
}
