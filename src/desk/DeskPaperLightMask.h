#pragma once

#include "DeskSceneLayout.h"

#include <QImage>
#include <QRegion>
#include <QSizeF>

/// Where the paired lamps light the paper: along its left edge the left lamp's light and along
/// its right edge the right lamp's, as `DeskSceneLayout::paperLight` gives it, reaching
/// `paperReach` points in. Paper coordinates, the sheet's top at the scene's `paperTop`. The
/// night's dark is cut away where this light falls, and the lit paper is brightened there.
class DeskPaperLightMask {
public:
    /// The light at (x, y) on a sheet `size` large, 0 to 1; 0 when the lamps are not shown.
    static double light(const DeskSceneLayout &scene, const QSizeF &size, double x, double y);
    /// The light as an alpha mask `size` large, one pixel per point sampled at the pixel's
    /// centre, made once per scene and size.
    static QImage mask(const DeskSceneLayout &scene, const QSize &size);
    /// Where the mask can be other than 0: a band along each side, as far down as the beams reach.
    static QRegion region(const DeskSceneLayout &scene, const QSize &size);
};
