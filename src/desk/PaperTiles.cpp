/*
 * Builds the laid and cotton paper tiles procedurally. Each starts from a blank 256-point tile at
 * ratio 2; laid paper adds laid and chain lines, and both add flecks and occasional curved fibres.
 * Positions and sizes come from fibreHash applied to a counter that starts from a fixed value and
 * advances by a fixed step, and no clock or random source is read, so every call draws the same
 * image. laid() and cotton() each keep one copy in a function static built on first call, while
 * generateLaid and generateCotton draw a fresh tile each time.
 */
#include "PaperTiles.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

QColor rgba(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

QImage blankTile()
{
    // The tile is 512 × 512 pixels and starts transparent, so only the marks are laid over the
    // paper colour; ratio 2 lets the drawing code work in points.
    QImage image(2 * PaperTiles::tilePoints, 2 * PaperTiles::tilePoints, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(2);
    return image;
}

QPen roundPen(const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void drawLaidLines(QPainter &painter)
{
    const double span = PaperTiles::tilePoints;
    for (int i = 0; i < PaperTiles::laidLineCount; ++i) {
        // Lines are 3.2 points apart, starting at y = 1; with 80 lines the last one falls at
        // 253.8, inside the 256-point tile.
        const double y = 1 + 3.2 * i;
        QPainterPath line;
        QPainterPath highlight;
        // Points are placed every 8 points from 0 to 256 inclusive, so each line reaches both
        // edges. The sine gives a slight wave that repeats every 16 steps, which is 128 points.
        for (int step = 0; step * 8 <= span; ++step) {
            const QPointF point(step * 8.0, y + 0.17 * std::sin(step * std::numbers::pi / 8));
            if (step == 0) {
                line.moveTo(point);
                highlight.moveTo(point + QPointF(0, 0.6));
            } else {
                line.lineTo(point);
                highlight.lineTo(point + QPointF(0, 0.6));
            }
        }
        // The light stroke 0.6 points below the line is drawn first, so the darker line sits on
        // top of it; every fifth line is darker (alpha 0.18 against 0.11).
        painter.strokePath(highlight, roundPen(rgba(1, 1, 1, 0.19), 0.35));
        painter.strokePath(line, roundPen(rgba(0.4, 0.35, 0.24, i % 5 == 0 ? 0.18 : 0.11), 0.42));
    }
    for (int k = 0; k < PaperTiles::chainLineCount; ++k) {
        // Chain lines run every 32 points from x = 9, so the eighth one falls at 233.
        const double x = 9 + 32.0 * k;
        painter.setPen(roundPen(rgba(0.48, 0.43, 0.3, 0.06), 0.55));
        painter.drawLine(QPointF(x, 0), QPointF(x, span));
    }
}

void drawFibres(QPainter &painter, int count, bool laid)
{
    // Each attribute hashes the counter plus its own offset, so x, y, size and the fibre's angle
    // and length take different hash inputs.
    quint32 counter = 1908079445u;
    for (int n = 0; n < count; ++n, counter += 747796405u) {
        const double x = PaperTiles::fibreHash(counter) * PaperTiles::tilePoints;
        const double y = PaperTiles::fibreHash(counter + 1849644874u) * PaperTiles::tilePoints;
        const double s = PaperTiles::fibreHash(counter - 595677548u);
        // The fleck radius runs from 0.17 to 0.52 points as s goes from 0 to 1. Laid flecks keep a
        // fixed alpha of 0.1, while cotton flecks range from 0.12 to 0.37.
        const double e = s * 0.35 + 0.17;
        const double alpha = laid ? 0.1 : s * 0.25 + 0.12;
        painter.setPen(Qt::NoPen);
        painter.setBrush(rgba(0.37, 0.31, 0.2, alpha));
        painter.drawEllipse(QPointF(x, y), e, 0.65 * e);
        // Only every fourth fleck (n = 3, 7, 11, …) also gets a fibre, which gives 127 fibres for
        // the 510 cotton flecks and 45 for the 180 laid ones.
        if (n % 4 != 3)
            continue;
        const double angle = PaperTiles::fibreHash(counter - 350607426u) * std::numbers::pi;
        // Fibres are 1.8 to 6.3 points long, at an angle in 0..π. The quadratic's control point
        // sits at the middle of the fibre, pushed sideways by 18% of its length.
        const double length = PaperTiles::fibreHash(counter - 1863953232u) * 4.5 + 1.8;
        const QPointF start(x, y);
        const QPointF direction(std::cos(angle), std::sin(angle));
        const QPointF end = start + direction * length;
        // A fibre bends a little to one side along its length.
        const QPointF bend
            = start + direction * (length / 2) + QPointF(-direction.y(), direction.x()) * (length * 0.18);
        QPainterPath fibre(start);
        fibre.quadTo(bend, end);
        painter.setBrush(Qt::NoBrush);
        painter.strokePath(fibre, roundPen(rgba(0.45, 0.4, 0.27, 0.55 * alpha), 0.27));
    }
}

QImage generated(bool laid)
{
    QImage image = blankTile();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (laid)
        drawLaidLines(painter);
    drawFibres(painter, laid ? 180 : 510, laid);
    painter.end();
    return image;
}

} // namespace

double PaperTiles::fibreHash(quint32 value)
{
    const quint32 w = value ^ (value >> 16);
    const quint32 low = (w * 0xFFEBCA77u) & 0xFFFFFFu;
    const quint32 high = (w * 0x85EBCA77u) >> 13;
    // The two products are mixed and kept below 2^24, so dividing by 2^24 gives a value from 0 up
    // to just under 1.
    return double(low ^ high) / double(1u << 24);
}

QImage PaperTiles::generateLaid()
{
    return generated(true);
}

QImage PaperTiles::generateCotton()
{
    return generated(false);
}

const QImage &PaperTiles::laid()
{
    // The tile is built on first call, and the returned reference stays valid for the rest of the
    // process.
    static const QImage tile = generateLaid();
    return tile;
}

const QImage &PaperTiles::cotton()
{
    static const QImage tile = generateCotton();
    return tile;
}
