#pragma once

// Inputs for checking that the desk geometry stays finite whatever it is given: the awkward
// values a window system or a runaway animation can produce, and random values across every
// magnitude.

#include <QRandomGenerator>

#include <cmath>
#include <limits>
#include <vector>

namespace GeometryInputs {

inline const std::vector<double> &extremes()
{
    using L = std::numeric_limits<double>;
    static const std::vector<double> values {0.0, -0.0, 1.0, -1.0, 0.5, 180.0, 720.0, 1e-300, -1e-300,
        L::denorm_min(), L::min(), L::max(), L::lowest(), L::max() / 2, L::lowest() / 2, 1e154, -1e154, 1e300,
        -1e300, L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN(), L::signaling_NaN()};
    return values;
}

// An extreme value one time in four, otherwise a random value of random sign and magnitude.
inline double random(QRandomGenerator &generator)
{
    if (generator.bounded(4) == 0)
        return extremes()[generator.bounded(int(extremes().size()))];
    const double magnitude = std::pow(10.0, -6.0 + generator.bounded(18.0)) * generator.generateDouble();
    return generator.bounded(2) ? magnitude : -magnitude;
}

} // namespace GeometryInputs
