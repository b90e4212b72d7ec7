#pragma once

#include "MechanismStyle.h"
#include "RailFinish.h"

#include <QRectF>

class QPainter;

/// The rail the capsule rides on: a soft shadow, the bar in its finish's gradient, and an end
/// cap of 16 × 25 points at each end.
class RailView {
public:
    static constexpr double barHeight = 7;
    static constexpr double capWidth = 16;
    static constexpr double capHeight = 25;

    /// Paints the rail from `left` to `right` at `y` (the bar's centre). `brightness` below 1
    /// dims it, as the night does.
    static void paint(
        QPainter &painter, double left, double right, double y, RailFinish finish, double brightness = 1);
};
