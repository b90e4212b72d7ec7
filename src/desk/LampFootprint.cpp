/*
 * Renders the beam profile once into an 8-bit alpha mask, one pixel per point, and places that
 * mask around a typing head.
 */
#include "LampFootprint.h"

#include "LampBeamProfile.h"

#include <cmath>

namespace {

QImage makeMask()
{
    QImage mask(LampBeamProfile::width, LampBeamProfile::height, QImage::Format_Alpha8);
    for (int row = 0; row < mask.height(); ++row) {
        uchar *line = mask.scanLine(row);
        // Pixels are sampled at their centres: rise counts upward from the profile's source row, x
        // from the mask's horizontal middle, and the illumination is scaled to 0–255 and rounded.
        const double rise = LampBeamProfile::sourceY - row - 0.5;
        for (int column = 0; column < mask.width(); ++column) {
            const double x = column + 0.5 - LampBeamProfile::width / 2.0;
            line[column] = uchar(std::lround(LampBeamProfile::illumination(x, rise) * 255));
        }
    }
    return mask;
}

} // namespace

const QImage &LampFootprint::mask()
{
    // A function-local static, so the mask is built on the first call and shared by every later
    // one.
    static const QImage footprint = makeMask();
    return footprint;
}

QRectF LampFootprint::rect(double headX, double railY)
{
    // On whole points, so that the mask is drawn pixel for pixel rather than resampled.
    const double sourceY = railY + LampBeamProfile::emitterOffsetY;
    // The mask's source row is put on the emitter, emitterOffsetY from the rail, with its middle
    // on headX.
    return {std::round(headX - LampBeamProfile::width / 2.0), std::round(sourceY - LampBeamProfile::sourceY),
        double(LampBeamProfile::width), double(LampBeamProfile::height)};
}
