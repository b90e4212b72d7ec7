#pragma once

#include "MechanismStyle.h"
#include "RailFinish.h"

#include <QRectF>
#include <QRegion>

class QPainter;

/// The rail the capsule rides on: a soft shadow, the bar in its finish's gradient, and an end
/// cap of 16 × 25 points at each end.
class RailView {
public:
    static constexpr double barHeight = 7;
    static constexpr double capWidth = 16;
    static constexpr double capHeight = 25;
    /// How far the shadow reaches below the bar's centre.
    static constexpr double shadowDepth = 11;

    /// Paints the rail from `left` to `right` at `y` (the bar's centre). `brightness` below 1
    /// dims it, as the night does.
    static void paint(
        QPainter &painter, double left, double right, double y, RailFinish finish, double brightness = 1);
    /// What `paint` can touch, in whole pixels: the bar and its shadow across, the taller caps at
    /// the ends. Far less than the band around the rail, which is mostly bare paper.
    static QRegion footprint(double left, double right, double y);
};
