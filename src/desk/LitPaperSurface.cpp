#include "LitPaperSurface.h"

#include "DeskLitPaperMaterial.h"
#include "DeskPalette.h"
#include "LampAppearance.h"
#include "LampFootprint.h"
#include "PaperSurface.h"

#include <QPainter>

#include <algorithm>

namespace {

// The lamp's light screened over the night paper, d + a·s·(1 − d) for paper d, light s and the
// pool's strength a, made as one image drawn over the paper: the screen blend costs twenty times
// what drawing over does. Per channel it is drawing over with an alpha of a·s; one alpha for all
// three, a·max(s), with the colour chosen so that the night paper comes out exact, leaves the
// paper's faint texture off by a fraction of a level.
QImage makeWash(const LampRGB &light, double strength, QRgb paper)
{
    const double s[3] = {light.red, light.green, light.blue};
    const double d[3] = {qRed(paper) / 255.0, qGreen(paper) / 255.0, qBlue(paper) / 255.0};
    const double top = std::max({s[0], s[1], s[2]});
    double colour[3];
    for (int c = 0; c < 3; ++c)
        colour[c] = s[c] * (1 - d[c]) + d[c] * top;
    const QImage &mask = LampFootprint::mask();
    QImage wash(mask.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < mask.height(); ++y) {
        const uchar *in = mask.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(wash.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            const double a = strength * in[x] / 255.0;
            const auto level = [a](double v) { return int(std::lround(std::clamp(a * v, 0.0, 1.0) * 255)); };
            out[x] = qRgba(level(colour[0]), level(colour[1]), level(colour[2]), level(top));
        }
    }
    return wash;
}

// The parts of the wash that are not clear, a band of rows at a time: the cone's faint edges
// round to nothing, and drawing nothing still reads it.
QList<QRect> litBands(const QImage &wash)
{
    constexpr int rows = 16;
    QList<QRect> bands;
    for (int top = 0; top < wash.height(); top += rows) {
        int left = wash.width();
        int right = -1;
        const int bottom = std::min(top + rows, wash.height());
        for (int y = top; y < bottom; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(wash.constScanLine(y));
            int x = 0;
            while (x < left && line[x] == 0)
                ++x;
            left = std::min(left, x);
            x = wash.width() - 1;
            while (x > right && line[x] == 0)
                --x;
            right = std::max(right, x);
        }
        if (right >= left)
            bands.append(QRect(left, top, right - left + 1, bottom - top));
    }
    return bands;
}

struct Wash {
    QImage image;
    QList<QRect> bands;
};

const Wash &cachedWash(const WritingPreferences &preferences)
{
    const LampAppearance lamp(preferences.lampWarmth, preferences.lampIntensity);
    const double strength = LampAppearance::paperTintOpacity * LitPaperSurface::washStrength * lamp.intensity();
    const QRgb paper = DeskPalette::nightPaperColor(preferences.paper);
    // One pool per light, strength and paper; they change only from the settings.
    static LampRGB cachedLight {-1, -1, -1};
    static double cachedStrength = -1;
    static QRgb cachedPaper = 0;
    static Wash wash;
    if (!(lamp.lightRGB() == cachedLight) || strength != cachedStrength || paper != cachedPaper
        || wash.image.isNull()) {
        cachedLight = lamp.lightRGB();
        cachedStrength = strength;
        cachedPaper = paper;
        wash.image = makeWash(cachedLight, strength, paper);
        wash.bands = litBands(wash.image);
    }
    return wash;
}

} // namespace

const QImage &LitPaperSurface::wash(const WritingPreferences &preferences)
{
    return cachedWash(preferences).image;
}

void LitPaperSurface::paintWash(
    QPainter &painter, double headX, double railY, const WritingPreferences &preferences)
{
    const Wash &wash = cachedWash(preferences);
    const QRect pool = washRect(headX, railY).toRect();
    const QRect exposed = painter.hasClipping() ? painter.clipBoundingRect().toAlignedRect() & pool : pool;
    for (const QRect &band : std::as_const(wash.bands)) {
        const QRect lit = band.translated(pool.topLeft()) & exposed;
        if (!lit.isEmpty())
            painter.drawImage(lit, wash.image, lit.translated(-pool.topLeft()));
    }
}

QRectF LitPaperSurface::washRect(double headX, double railY)
{
    return LampFootprint::rect(headX, railY);
}

void LitPaperSurface::paint(QPainter &painter, const QRectF &area, const QSizeF &size, double headX,
    double railY, const WritingPreferences &preferences, double feedOffset,
    const std::optional<DeskSceneLayout> &deskScene)
{
    if (deskScene && deskScene->isVisible()) {
        DeskLitPaperMaterial::paint(painter, area, *deskScene, size, preferences, feedOffset);
        return;
    }
    PaperSurface::paint(painter, area, QPointF(0, feedOffset), size.width(), preferences, true);
    if (area.intersects(washRect(headX, railY))) {
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
        paintWash(painter, headX, railY, preferences);
        painter.restore();
    }
}
