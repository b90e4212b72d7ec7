#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

/// Where a new document window goes when another is open: a title bar's height down and to the
/// right of the window it comes from, so both titles stay in sight. A window that would cross the
/// right or bottom edge of the screen's free area starts over at its left or top edge.
class WindowCascade {
public:
    /// The top-left corner of the new window's frame of `frameSize`, given the frame of the
    /// window it follows, the offset `step` and the screen's `available` area.
    static QPoint next(const QRect &fromFrame, const QSize &frameSize, int step, const QRect &available);
};
