/*
 * Maps between flat and drawn coordinates of the rolled band: a parabola in y below the bend line
 * and a narrowing about the centre in x. Each unproject inverts its project.
 */
#include "PaperRollProjection.h"

#include "private/GeometryMath.h"

#include <cmath>

using namespace GeometryMath;

// Bend height is 0.72 of the viewport, at most 180 and at least 1: viewport 200 gives 144, and 400
// gives 180.
PaperRollProjection::PaperRollProjection(double width, double viewportHeight)
    : m_width(std::max(finiteOr(width, 1), 1.0))
    , m_bendHeight(std::isfinite(viewportHeight) && viewportHeight >= 1
              ? std::max(std::min(0.72 * viewportHeight, 180.0), 1.0)
              : 1)
{
}

double PaperRollProjection::projectY(double y) const
{
    if (!std::isfinite(y))
        return 0;
    const double b = m_bendHeight;
    if (y >= b)
        return y;
    // A parabola that meets the flat part at y = b with the same value and slope; far above the
    // roll it overflows, and the drawn position saturates there.
    const double s = y + b;
    // With b = 100, y = 0 gives s = 100 and a drawn y of 25; y = -100 gives 0.
    return saturate(s * (std::abs(s) / (4 * b)));
}

double PaperRollProjection::unprojectY(double y) const
{
    if (!std::isfinite(y))
        return 0;
    const double b = m_bendHeight;
    if (y >= b)
        return y;
    if (y >= 0)
        return 2 * std::sqrt(y * b) - b;
    return saturate(-b - 2 * std::sqrt(-y) * std::sqrt(b));
}

double PaperRollProjection::horizontalScale(double y) const
{
    const double b = m_bendHeight;
    const double t = (b + finiteOr(y, 0)) / (2 * b);
    // t runs from 0 at y = -b to 1 at y = b; with b = 100, y = 0 gives 0.94.
    return t >= 0 ? 0.88 + 0.12 * std::min(t, 1.0) : 0.88;
}

double PaperRollProjection::projectX(double x, double y) const
{
    const double centre = m_width / 2;
    return saturate(centre + (finiteOr(x, centre) - centre) * horizontalScale(y));
}

double PaperRollProjection::unprojectX(double x, double y) const
{
    const double centre = m_width / 2;
    return saturate(centre + (finiteOr(x, centre) - centre) / horizontalScale(y));
}
