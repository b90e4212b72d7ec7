/*
 * Paints the band at the top of the view where the roll curls over the platen. For each screen row
 * it finds the flat paper row that projects there, samples that row of the paper's texture strip
 * at the current scroll phase and stretches it between the projected left and right edges; a
 * vertical shade and a stack of faint lines forming the lip are then painted over it. `band` and
 * `paint` build the same PaperRollProjection from the width and viewport height, so the band is
 * exactly as tall as the bend.
 */
#include "PaperRoll.h"

#include "PaperRollProjection.h"
#include "PaperSurface.h"
#include "PaperTiles.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

QRectF PaperRoll::band(double width, double viewportHeight)
{
    const PaperRollProjection roll(width, viewportHeight);
    return {0, 0, roll.width(), std::ceil(roll.bendHeight())};
}

void PaperRoll::paint(QPainter &painter, const QRectF &area, const QPointF &scroll, double width,
    double viewportHeight, const WritingPreferences &preferences, bool dark)
{
    const QRectF curl = band(width, viewportHeight).intersected(area);
    if (curl.isEmpty())
        return;
    const PaperRollProjection roll(width, viewportHeight);
    // With no paint device the ratio falls back to 1; the strip is requested at this ratio and its
    // source rows are chosen in device pixels.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QImage &strip = PaperSurface::strip(std::max(width, 1.0), ratio, preferences, dark);
    const double tile = PaperTiles::tilePoints;

    // Each drawn row takes the paper's row that rolled up to it, narrowed as its text is.
    painter.save();
    painter.setClipRect(curl, Qt::IntersectClip);
    for (int y = int(std::floor(curl.top())); y < curl.bottom(); ++y) {
        const double flat = roll.unprojectY(y + 0.5);
        // Wraps the document row into one tile; `fmod` keeps the sign of its argument, so a
        // negative phase is moved up: with a 100-point tile, -30 becomes 70.
        double phase = std::fmod(flat + scroll.y(), tile);
        if (phase < 0)
            phase += tile;
        const double left = roll.projectX(0, flat);
        const double right = roll.projectX(width, flat);
        painter.drawImage(QRectF(left, y, right - left, 1), strip,
            QRectF(0, std::floor(phase * ratio), strip.width(), std::max(ratio, 1.0)));
    }

    // Turned from the light toward the fold.
    QLinearGradient shade(0, 0, 0, roll.bendHeight());
    shade.setColorAt(0, QColor(0, 0, 0, dark ? 70 : 46));
    shade.setColorAt(0.45, QColor(0, 0, 0, dark ? 22 : 12));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    painter.fillRect(curl, shade);

    // The lip: the edge's line a little under the edge, blurred by widening faint strokes.
    painter.setRenderHint(QPainter::Antialiasing);
    const double lipY = 2.5;
    // Four strokes, from widest and faintest to narrowest and darkest, overlap into a soft edge;
    // in dark mode each alpha rises by half, so 44 becomes 66.
    for (const auto &[pen, alpha] : {std::pair {7.0, 10}, {4.5, 16}, {2.5, 26}, {1.1, 44}}) {
        painter.setPen(QPen(QColor(0, 0, 0, dark ? alpha * 3 / 2 : alpha), pen, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, lipY), QPointF(width, lipY));
    }
    painter.setPen(QPen(QColor(255, 255, 255, dark ? 14 : 60), 0.8));
    painter.drawLine(QPointF(0, lipY + 2), QPointF(width, lipY + 2));
    painter.restore();
}
