/*
 * Maps between the flat text layout and the picture of the rolled paper, using the projection's
 * vertical mapping and horizontal scale measured from the top of the visible clip. A line band can
 * be turned into one drawing transform, or a rectangle can be projected with the single scale of
 * the line it belongs to. Without a line, the rectangle's four corners are projected one by one
 * and bounded. Mapping back is done in two steps: `estimate` inverts the projection alone so the
 * caller can find the line under a point, then `unproject` inverts that line's linear scale
 * exactly.
 */
#include "InkRollGeometry.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Nothing that is not finite may reach a painter's transform.
double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}

} // namespace

std::optional<QTransform> InkRollGeometry::lineTransform(const QRectF &band) const
{
    // The band's edges are made relative to the clip's top, because the projection works in
    // heights measured from the top of the view.
    const double top = band.top() - clip.top();
    const double bottom = band.bottom() - clip.top();
    // A band with a non-finite bottom or no height cannot be scaled. A non-finite top alone is
    // tolerated and projects to 0.
    if (!std::isfinite(bottom) || band.height() <= 0)
        return std::nullopt;
    const double projectedTop = std::isfinite(top) ? projection.projectY(top) : 0;
    const double projectedBottom = projection.projectY(bottom);
    // A band that projects wholly above the fold (bottom at or above 0) or wholly below the clip
    // is not drawn.
    if (projectedBottom <= 0 || projectedTop >= clip.height())
        return std::nullopt;
    // The vertical squash is the projected height over the flat height, floored at 0.001 so the
    // transform never collapses. For example, a 20-unit band projected to 10 units gives 0.5.
    const double scaleY = std::max((projectedBottom - projectedTop) / band.height(), 0.001);
    const double scaleX = projection.horizontalScale(finiteOrZero((top + bottom) / 2));
    const double width = projection.width();
    QTransform transform;
    // Points map as x' = width/2 + scaleX·(x − width/2) and y' = clip.top + projectedTop +
    // scaleY·(y − band.top), so the narrowed line stays centred. For example, with width 600 and
    // scaleX 0.9, x = 0 is drawn at 30.
    transform.translate(width * 0.5 * (1 - scaleX), projectedTop + clip.top() - scaleY * band.top());
    transform.scale(scaleX, scaleY);
    return transform;
}

// Unlike `lineTransform`, the line here is in container coordinates, so the origin's y is added
// first. Non-finite edges project to 0 rather than yielding no result.
InkRollGeometry::LineScale InkRollGeometry::scaleOf(const QRectF &containerLine) const
{
    const double top = origin.y() + containerLine.top() - clip.top();
    const double bottom = origin.y() + containerLine.bottom() - clip.top();
    const double projectedTop = std::isfinite(top) ? projection.projectY(top) : 0;
    const double projectedBottom = std::isfinite(bottom) ? projection.projectY(bottom) : 0;
    return {projectedTop, projection.horizontalScale(finiteOrZero((top + bottom) / 2)),
        std::max((projectedBottom - projectedTop) / containerLine.height(), 0.001)};
}

QRectF InkRollGeometry::project(const QRectF &rect, const std::optional<QRectF> &containerLine) const
{
    const double width = projection.width();
    // With a known line, the rectangle takes that line's one scale, so every piece of the same
    // line is squashed alike and stays aligned with its neighbours.
    if (containerLine && containerLine->height() > 0) {
        const LineScale line = scaleOf(*containerLine);
        return QRectF(width / 2 + line.scaleX * (rect.left() - width / 2),
            clip.top() + line.projectedTop + line.scaleY * (rect.top() - origin.y() - containerLine->top()),
            line.scaleX * rect.width(), line.scaleY * rect.height());
    }
    // Without a line, each corner is projected at its own height, since the horizontal narrowing
    // changes with y. The result is the box bounding all four.
    const double yTop = rect.top() - clip.top();
    const double yBottom = rect.bottom() - clip.top();
    const double xs[] = {projection.projectX(rect.left(), yTop), projection.projectX(rect.right(), yTop),
        projection.projectX(rect.left(), yBottom), projection.projectX(rect.right(), yBottom)};
    const double left = *std::min_element(std::begin(xs), std::end(xs));
    const double right = *std::max_element(std::begin(xs), std::end(xs));
    const double projectedTop = std::isfinite(yTop) ? projection.projectY(yTop) : 0;
    const double projectedBottom = std::isfinite(yBottom) ? projection.projectY(yBottom) : 0;
    return QRectF(left, clip.top() + projectedTop, right - left, projectedBottom - projectedTop);
}

QPointF InkRollGeometry::estimate(const QPointF &drawn) const
{
    // The row is unprojected first, because undoing the horizontal narrowing depends on which row
    // the point lies in.
    const double row = projection.unprojectY(drawn.y() - clip.top());
    return QPointF(projection.unprojectX(drawn.x(), row), row + clip.top());
}

QPointF InkRollGeometry::unproject(const QPointF &drawn, const std::optional<QRectF> &containerLine) const
{
    // Without a usable line band, only the projection's own estimate can be given.
    if (!containerLine || containerLine->height() <= 0)
        return estimate(drawn);
    const LineScale line = scaleOf(*containerLine);
    const double width = projection.width();
    // This is the exact inverse of the line-scaled mapping in `project`: the centring and the
    // origin and line offsets are undone, then divided by that line's scales.
    return QPointF(width / 2 + (drawn.x() - width / 2) / line.scaleX,
        origin.y() + containerLine->top() + (drawn.y() - clip.top() - line.projectedTop) / line.scaleY);
}
