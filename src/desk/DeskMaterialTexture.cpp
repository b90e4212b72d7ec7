/*
 * Draws a desk finish's pattern over its base colour within a rect: draw clips to the rect, picks
 * the wood, felt or linen routine and then gives wood a faint sheen. Wood lines follow
 * grainDisplacement, while felt strokes and linen threads take their place from grid positions.
 * Each pattern is aligned to a fixed grid in desk coordinates, so painting any part of the desk
 * gives the same marks there.
 */
#include "DeskMaterialTexture.h"

#include "ValueNoise.h"

#include <QPainter>
#include <QPainterPath>
#include <QVarLengthArray>

#include <cmath>

void DeskMaterialTexture::draw(QPainter &painter, const QRectF &rect, DeskFinish finish, bool pairedLighting)
{
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (finish) {
    case DeskFinish::walnut:
    case DeskFinish::oak:
        drawWood(painter, rect, finish == DeskFinish::oak);
        break;
    case DeskFinish::felt:
        drawFelt(painter, rect);
        break;
    case DeskFinish::linen:
        drawLinen(painter, rect);
        break;
    case DeskFinish::charcoal:
    // Charcoal and leather get no pattern from this class.
    case DeskFinish::leather:
        break;
    }
    // Wood is finished with a soft sheen, lit from above with the lamps and from a corner without;
    // felt and linen are left matt.
    if (finish == DeskFinish::walnut || finish == DeskFinish::oak) {
        // Paired lamps give a top-to-bottom sheen, otherwise top-left to bottom-right, fading from
        // faint white to faint dark.
        QLinearGradient sheen = pairedLighting ? QLinearGradient(rect.topLeft(), rect.bottomLeft())
                                               : QLinearGradient(rect.topLeft(), rect.bottomRight());
        sheen.setColorAt(0, QColor(255, 255, 255, 8));
        sheen.setColorAt(1, QColor(0, 0, 0, 18));
        painter.fillRect(rect, sheen);
    }
    painter.restore();
}

double DeskMaterialTexture::grainDisplacement(double x, double lineY)
{
    // Neighbouring lines follow nearly the same course, as the rings of one board do.
    const double u = x / 180.0;
    const double v = lineY / 400.0;
    // The fourth seed swells and calms the fine wobble along a board.
    const double m = 2 + 6 * ValueNoise::value(u * 0.5, v * 0.5, 71);
    // Three noise layers, each centred by subtracting 0.5: a broad swing weighted 24, a finer one
    // weighted 5 and the fine wobble weighted m.
    return (ValueNoise::value(u, v, 11) - 0.5) * 24 + (ValueNoise::value(u * 4, v * 2, 29) - 0.5) * 5
        + (ValueNoise::value(u * 12, v * 3, 47) - 0.5) * m;
}

void DeskMaterialTexture::drawWood(QPainter &painter, const QRectF &rect, bool oak)
{
    const QColor dark = oak ? QColor(78, 60, 40, 50) : QColor(28, 20, 15, 64);
    const QColor light = oak ? QColor(170, 140, 100, 40) : QColor(110, 90, 70, 30);
    const double spacing = oak ? 7 : 5.5;
    int index = 0;
    // Lines sit on multiples of spacing and run from 24 above to 24 below the rect, so lines
    // pushed in by their displacement are still drawn.
    for (double y = std::floor(rect.top() / spacing) * spacing - 24; y < rect.bottom() + 24;
         y += spacing, ++index) {
        QPainterPath line;
        // A point every 12 along x, one step past the right edge so the path reaches it.
        for (double x = rect.left(); x <= rect.right() + 12; x += 12) {
            const QPointF point(x, y + grainDisplacement(x, y));
            if (line.elementCount() == 0)
                line.moveTo(point);
            else
                line.lineTo(point);
        }
        const double weight = 0.5 + ValueNoise::lattice(index, 3, 71) * 1.1;
        // Every third line is the light one.
        painter.setPen(QPen(index % 3 == 0 ? light : dark, weight, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(line);
    }
}

void DeskMaterialTexture::drawFelt(QPainter &painter, const QRectF &rect)
{
    QColor hair(161, 176, 154);
    hair.setAlphaF(0.065f);
    painter.setPen(QPen(hair, 0.7, Qt::SolidLine, Qt::RoundCap));
    const double top = std::floor(rect.top() / 12) * 12;
    const double left = std::floor(rect.left() / 15) * 15;
    QVarLengthArray<QLineF, 512> strokes;
    for (double y = top; y < rect.bottom() + 12; y += 12) {
        for (double x = left; x < rect.right() + 15; x += 15) {
            // An offset fixed by the grid point, so each stroke keeps its place and slant on every
            // repaint.
            const double o = double((31 * qint64(y) + 17 * qint64(x)) % 97);
            const QPointF from(x + 3 * std::sin(o), y + 3 * std::cos(0.7 * o));
            strokes.append(QLineF(from, from + QPointF(2.5 + std::sin(0.4 * o), 2 * std::cos(o))));
            // Flushes in batches of 512, the array's inline capacity.
            if (strokes.size() == 512) {
                painter.drawLines(strokes.constData(), int(strokes.size()));
                strokes.clear();
            }
        }
    }
    painter.drawLines(strokes.constData(), int(strokes.size()));
}

void DeskMaterialTexture::drawLinen(QPainter &painter, const QRectF &rect)
{
    // Warp and weft two points apart, each thread a little lighter or darker than the next.
    const double top = std::floor(rect.top() / 2) * 2;
    const double left = std::floor(rect.left() / 2) * 2;
    // Weft threads, each shaded from noise along y; the warp below uses noise along x with another
    // seed.
    for (double y = top; y < rect.bottom(); y += 2) {
        const double shade = ValueNoise::value(0, y / 3, 5);
        painter.setPen(QPen(shade > 0.5 ? QColor(255, 250, 235, 10) : QColor(0, 0, 0, 22), 0.8));
        painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
    }
    for (double x = left; x < rect.right(); x += 2) {
        const double shade = ValueNoise::value(x / 3, 0, 7);
        painter.setPen(QPen(shade > 0.5 ? QColor(255, 250, 235, 8) : QColor(0, 0, 0, 18), 0.8));
        painter.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
    }
}
