/*
 * Computes the outline the desk's layers are clipped to: a plain rectangle, or one whose top edge
 * is a quadratic arc raised in the middle, with the top moved up by a finite feed offset. `rise`
 * sets the arc's height from the width, `edgeBand` bounds the strip the arc can leave open, and
 * `outside` subtracts the outline from that band, leaving the two corners beside the arc.
 */
#include "PaperOutline.h"

#include <algorithm>
#include <cmath>

double PaperOutline::rise(double width)
{
    // 1.2% of the width, capped at 9 points: a 500-wide sheet rises 6, an 800-wide one 9 rather
    // than 9.6; a NaN or infinite width gives 0.
    return std::clamp(std::isfinite(width) ? width * 0.012 : 0.0, 0.0, 9.0);
}

QPainterPath PaperOutline::path(const QRectF &sheet, bool curved, double feedOffset)
{
    const double feed = std::isfinite(feedOffset) ? feedOffset : 0;
    const double top = sheet.top() - feed;
    QPainterPath outline;
    if (!curved) {
        outline.addRect(QRectF(sheet.left(), top, sheet.width(), sheet.bottom() - top));
        return outline;
    }
    // The ends sit at the rise below the middle; a quadratic through the middle's control point
    // at twice the rise peaks exactly at `top`.
    const double r = rise(sheet.width());
    outline.moveTo(sheet.left(), top + r);
    outline.quadTo(QPointF(sheet.center().x(), top - r), QPointF(sheet.right(), top + r));
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    return outline;
}

QRectF PaperOutline::edgeBand(const QRectF &sheet, bool curved, double feedOffset)
{
    if (!curved)
        return {};
    const double feed = std::isfinite(feedOffset) ? feedOffset : 0;
    return {sheet.left(), sheet.top() - feed, sheet.width(), std::ceil(rise(sheet.width())) + 1};
}

QPainterPath PaperOutline::outside(const QRectF &sheet, bool curved, double feedOffset)
{
    QPainterPath band;
    band.addRect(edgeBand(sheet, curved, feedOffset));
    return band.subtracted(path(sheet, curved, feedOffset));
}
