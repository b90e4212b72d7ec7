#pragma once

#include <QImage>
#include <QRectF>

/// The light pool of the machine's lamp as an alpha mask (`LampBeamProfile`, one pixel per
/// point), made once per process, and where it lies for a typing head.
class LampFootprint {
public:
    static const QImage &mask();
    /// The mask's place with the lamp in the capsule at (`headX`, `railY`), on whole points.
    static QRectF rect(double headX, double railY);
};
