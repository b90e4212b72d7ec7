#pragma once

#include <QPainterPath>
#include <QRectF>

/// The outline of the sheet, which the desk's layers are clipped to: a rectangle, or for a
/// curved roll one whose upper edge bows up in the middle where the paper leaves the platen.
/// The upper edge follows the feed, so a sheet that feeds up takes its edge with it.
class PaperOutline {
public:
    /// How far the middle of a curved edge stands above its ends.
    static double rise(double width);
    /// The outline of `sheet` fed up by `feedOffset` points.
    static QPainterPath path(const QRectF &sheet, bool curved, double feedOffset);
    /// The desk showing above a curved edge: the part of `edgeBand()` outside the outline.
    static QPainterPath outside(const QRectF &sheet, bool curved, double feedOffset);
    /// The band across the top of the sheet that a curved edge can leave uncovered.
    static QRectF edgeBand(const QRectF &sheet, bool curved, double feedOffset);
};
