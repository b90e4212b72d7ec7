/*
 * Paints the sheet's surface. One strip, a single tile tall, is painted with the paper colour, a
 * soft light, the texture and darkened side edges. `strip` keeps one such strip for day and one
 * for night, and `paint` copies it down the exposed area one tile at a time, in step with the
 * scroll. `paint` then draws the embossing mark and the margin garden in scrolled coordinates over
 * it.
 */
#include "PaperSurface.h"

#include "DeskPalette.h"
#include "MarginGarden.h"
#include "PaperEmbossingMark.h"
#include "PaperTextureLayer.h"
#include "PaperTiles.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

QColor PaperSurface::color(PaperKind kind, bool dark)
{
    return QColor(QRgb(dark ? DeskPalette::nightPaperColor(kind) : DeskPalette::paperColor(kind)));
}

namespace {

// The strip of the sheet: kept per look and width, so a paint is a few opaque copies.
struct Strip {
    double width = -1;
    double ratio = 0;
    PaperKind kind = PaperKind::ivory;
    PaperTexture texture = PaperTexture::smooth;
    double strength = -1;
    bool dark = false;
    QImage image;

    // Exact comparison: any change to width, pixel ratio, kind, texture, strength or darkness
    // repaints the strip.
    bool fits(double w, double r, const WritingPreferences &p, bool d) const
    {
        return width == w && ratio == r && kind == p.paper && texture == p.paperTexture
            && strength == p.textureStrength && dark == d;
    }
};

QImage paintStrip(double width, double ratio, const WritingPreferences &preferences, bool dark)
{
    const double height = PaperTiles::tilePoints;
    // RGB32 makes the strip opaque; the width is rounded up so the last partial device pixel is
    // still covered.
    QImage image(QSize(int(std::ceil(width * ratio)), int(height * ratio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    const QRectF area(0, 0, width, height);
    painter.fillRect(area, PaperSurface::color(preferences.paper, dark));

    // Light from the upper left: a touch brighter on the left of the sheet.
    QLinearGradient soft(0, 0, width, 0);
    soft.setColorAt(0, QColor(255, 255, 255, dark ? 4 : 16));
    soft.setColorAt(0.5, QColor(255, 255, 255, 0));
    soft.setColorAt(1, QColor(0, 0, 0, dark ? 10 : 8));
    painter.fillRect(area, soft);

    PaperTextureLayer::paint(painter, area, QPointF(), preferences, dark);

    // An 18-point shade at each side; for the right edge the gradient runs inwards from `width`,
    // and the rectangle starts at the smaller x.
    for (const bool left : {true, false}) {
        const double edge = left ? 0 : width;
        const double inner = left ? 18 : width - 18;
        QLinearGradient side(edge, 0, inner, 0);
        side.setColorAt(0, QColor(0, 0, 0, dark ? 40 : 22));
        side.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(QRectF(std::min(edge, inner), 0, 18, height), side);
    }
    return image;
}

} // namespace

const QImage &PaperSurface::strip(
    double width, double ratio, const WritingPreferences &preferences, bool dark)
{
    // Day and night each keep theirs, so that the lamp's click does not rebuild them.
    static Strip strips[2];
    // Only a change of look within the same day or night slot rebuilds a strip.
    Strip &kept = strips[dark ? 1 : 0];
    if (!kept.fits(width, ratio, preferences, dark)) {
        kept = {width, ratio, preferences.paper, preferences.paperTexture, preferences.textureStrength, dark,
            paintStrip(width, ratio, preferences, dark)};
    }
    return kept.image;
}

void PaperSurface::paint(QPainter &painter, const QRectF &area, const QPointF &scroll, double paperWidth,
    const WritingPreferences &preferences, bool dark)
{
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // At least one point wide, so the strip image is never empty.
    const QImage &sheet = strip(std::max(paperWidth, 1.0), ratio, preferences, dark);
    // Copied down the area a tile at a time: a copy of the opaque strip costs a fraction of what
    // filling with it as a brush does.
    const QRectF across = area.intersected(QRectF(0, area.top(), paperWidth, area.height()));
    const double tile = PaperTiles::tilePoints;
    double y = across.top();
    while (y < across.bottom()) {
        // With a 100-point tile, y 30 and scroll 250, the phase is 80: 20 points come from the
        // strip's bottom, then copying restarts at its top.
        double phase = std::fmod(y + scroll.y(), tile);
        // fmod keeps the sign of y + scroll, so a negative phase is shifted into 0..tile.
        if (phase < 0)
            phase += tile;
        const double height = std::min(tile - phase, across.bottom() - y);
        painter.drawImage(QRectF(across.left(), y, across.width(), height), sheet,
            QRectF(across.left() * ratio, phase * ratio, across.width() * ratio, height * ratio));
        y += height;
    }

    // The mark and the garden are placed in document coordinates, so the test uses the scrolled
    // area and the painter is shifted back by the scroll.
    const QRectF visible = area.translated(scroll);
    const QRectF mark = PaperEmbossingMark::placement(paperWidth);
    const bool embossed = preferences.paperEmbossing != PaperEmbossing::none
        && visible.intersects(mark.adjusted(-2, -2, 2, 2));
    // Nothing is saved or restored when neither the mark nor the garden is drawn.
    if (!embossed && !preferences.garden)
        return;
    painter.save();
    painter.translate(-scroll);
    if (embossed)
        PaperEmbossingMark::paint(
            painter, mark, preferences.paperEmbossing, preferences.embossingDepth, dark);
    if (preferences.garden)
        MarginGarden::paint(painter, visible, paperWidth, dark);
    painter.restore();
}
