/*
 * Computes the beam's brightness as a product of smooth factors. A cone that widens and fades with
 * height is combined with a faint hot spot. That is multiplied by a quick fade below the source
 * and soft edges at the sides, top and bottom, and the result is clamped to 0–1.
 */
#include "LampBeamProfile.h"

#include <algorithm>
#include <cmath>

namespace {

double smooth(double t)
{
    return t * t * (3 - 2 * t);
}

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

double LampBeamProfile::illumination(double x, double rise)
{
    const double halfWidth = width / 2.0;
    const double X = std::abs(x);
    // Zero beyond the 360 px half-width, at or above the mask's top (rise 416) and 24 px or more
    // below the source.
    if (!std::isfinite(x) || !std::isfinite(rise) || X >= halfWidth || rise >= sourceY || rise <= -24)
        return 0;
    const double R = std::max(rise, 0.0);
    const double cone = std::exp(-1.2 * std::pow(X / (1.35 * R + 22), 2.6));
    const double fall = std::exp(-std::pow(R / 135, 1.5));
    const double hot = std::exp(-(x / 160) * (x / 160) - ((rise - 70) / 170) * ((rise - 70) / 170));
    // Combined as 1 − (1 − a)(1 − b), so the hot spot adds at most 0.1 and the result never passes
    // 1.
    const double body = 1 - (1 - 0.1 * hot) * (1 - cone * fall);
    const double below = rise <= 0 ? std::exp(-(rise / -7) * (rise / -7)) : 1.0;
    // Each edge ramps from 1 to 0 over its band: sides from |x| 312 to 360, the top from rise 368
    // to 416, the bottom from −12 to −24.
    const double side = 1 - smooth(clamp01((X - 312) / 48));
    const double top = 1 - smooth(clamp01((rise - 368) / 48));
    const double bottom = 1 - smooth(clamp01((-12 - rise) / 12));
    return clamp01(bottom * top * side * below * body);
}
