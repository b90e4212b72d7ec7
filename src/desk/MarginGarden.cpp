/*
 * Draws pale botanical ornaments, curved sprigs with leaves and small five-petal blooms, into both
 * margins of a sheet, repeating once per period of document height so they move with the paper.
 * Only the periods near the visible band are drawn, and sheets narrower than 240 are left bare.
 */
#include "MarginGarden.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// A stem bends from base to a tip height above it, leaning toward side (1 or −1); leaves at t = i
// / (leaves + 1), 0.25, 0.5 and 0.75 for three, alternate direction and shrink toward the tip.
QPainterPath sprig(const QPointF &base, double height, int side, int leaves)
{
    QPainterPath path(base);
    const QPointF tip = base + QPointF(side * height * 0.18, -height);
    path.quadTo(base + QPointF(-side * height * 0.12, -height * 0.5), tip);
    for (int i = 1; i <= leaves; ++i) {
        const double t = double(i) / (leaves + 1);
        const QPointF at = base + (tip - base) * t + QPointF(-side * height * 0.05 * std::sin(t * 3.1), 0);
        const int toward = i % 2 ? 1 : -1;
        const double size = height * (0.2 - 0.08 * t);
        QPainterPath leaf(at);
        leaf.quadTo(
            at + QPointF(toward * size * 0.9, -size * 0.9), at + QPointF(toward * size * 1.3, -size * 0.2));
        leaf.quadTo(at + QPointF(toward * size * 0.4, size * 0.2), at);
        path.addPath(leaf);
    }
    return path;
}

QPainterPath bloom(const QPointF &centre, double radius)
{
    QPainterPath path;
    for (int i = 0; i < 5; ++i) {
        // Five petals 72° apart, the first straight up (−90° with y pointing down), each one
        // radius from the centre around a smaller central disc.
        const double angle = i * 2 * 3.14159265358979 / 5 - 1.5708;
        path.addEllipse(
            centre + QPointF(std::cos(angle), std::sin(angle)) * radius, radius * 0.62, radius * 0.62);
    }
    path.addEllipse(centre, radius * 0.35, radius * 0.35);
    return path;
}

} // namespace

void MarginGarden::paint(QPainter &painter, const QRectF &visible, double paperWidth, bool night)
{
    if (paperWidth < 240)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor stem = night ? QColor(150, 160, 130, 70) : QColor(115, 129, 104, 88);
    const QColor petal = night ? QColor(190, 160, 150, 60) : QColor(176, 128, 116, 70);
    // Widening the band by 80 on each side keeps a partly visible ornament from being skipped;
    // floor rounds negative positions down.
    const int first = int(std::floor((visible.top() - 80) / period));
    const int last = int(std::floor((visible.bottom() + 80) / period));
    for (int n = first; n <= last; ++n) {
        const double top = n * period;
        // Alternate sides and sizes so the margins do not look stamped.
        const bool even = (n % 2 + 2) % 2 == 0;
        const double leftX = 20 + (even ? 0 : 6);
        const double rightX = paperWidth - 22 - (even ? 6 : 0);
        painter.setPen(QPen(stem, 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(sprig(QPointF(leftX, top + 300), even ? 78 : 60, 1, even ? 4 : 3));
        painter.drawPath(sprig(QPointF(rightX, top + (even ? 140 : 360)), even ? 54 : 70, -1, 3));
        painter.setPen(Qt::NoPen);
        painter.setBrush(petal);
        painter.drawPath(bloom(QPointF(leftX + (even ? 14 : 11), top + (even ? 222 : 240)), 3.2));
        painter.drawPath(bloom(QPointF(rightX - 12, top + (even ? 86 : 290)), 2.6));
    }
    painter.restore();
}
