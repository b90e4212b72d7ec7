#pragma once

// Number hygiene for the desk geometry: every input is sanitised and every output kept finite,
// so a bad window size or a runaway animation value can never poison a frame.

#include <algorithm>
#include <cmath>
#include <limits>

namespace GeometryMath {

constexpr double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// Overflow saturates at the largest finite magnitude; a NaN becomes 0.
constexpr double saturate(double value)
{
    if (std::isnan(value))
        return 0;
    return std::clamp(value, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
}

constexpr double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

constexpr double smoothstep(double t)
{
    return t * t * (3 - 2 * t);
}

} // namespace GeometryMath
