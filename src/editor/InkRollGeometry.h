#pragma once

#include "PaperRollProjection.h"

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <optional>

/// The rolled paper as the ink layout sees it: the projection made for the visible size, the
/// visible rectangle (`clip`, document coordinates) and the text container's origin. It maps a
/// line of the flat layout to where the roll draws it, and a point seen on the roll back to the
/// flat layout; a line is given as its band in container coordinates.
struct InkRollGeometry {
    PaperRollProjection projection;
    QRectF clip;
    QPointF origin;

    /// The drawing transform of a line band (document coordinates); none when the line is not
    /// visible: rolled away above the fold, below the view, or without height.
    std::optional<QTransform> lineTransform(const QRectF &band) const;
    /// Where a rectangle of the flat layout is drawn, `containerLine` being the line band it
    /// belongs to; without a line the corners are projected one by one.
    QRectF project(const QRectF &rect, const std::optional<QRectF> &containerLine) const;
    /// The flat point under a drawn point as the projection alone puts it, before its line is known.
    QPointF estimate(const QPointF &drawn) const;
    /// The flat point under a drawn point, given the line band under `estimate(drawn)`.
    QPointF unproject(const QPointF &drawn, const std::optional<QRectF> &containerLine) const;

private:
    struct LineScale {
        double projectedTop;
        double scaleX;
        double scaleY;
    };
    LineScale scaleOf(const QRectF &containerLine) const;
};
