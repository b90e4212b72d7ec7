/*
 * Turns the lamp settings into a light colour. The constructor sanitises warmth and intensity
 * against the preference ranges, and lightRGB blends linearly between three fixed colours.
 */
#include "LampAppearance.h"

#include "WritingPreferences.h"

#include <algorithm>
#include <cmath>

namespace {

double finiteClamped(double value, const WritingPreferences::Range &range)
{
    // NaN or an infinity takes the range's default, which is then clamped as well.
    return std::clamp(std::isfinite(value) ? value : range.defaultValue, range.minimum, range.maximum);
}

constexpr LampRGB cool {0.92, 0.96, 1.0};
constexpr LampRGB neutral {1.0, 0.86, 0.65};
constexpr LampRGB warm {1.0, 0.64, 0.30};

// Written as start − (start − end) × a so that a = 0 gives the start colour exactly.
double toward(double from, double to, double a)
{
    return from - (from - to) * a;
}

} // namespace

LampAppearance::LampAppearance(double warmth, double intensity)
    : m_warmth(finiteClamped(warmth, WritingPreferences::lampWarmthRange))
    , m_intensity(finiteClamped(intensity, WritingPreferences::lampIntensityRange))
{
}

LampRGB LampAppearance::lightRGB() const
{
    // Example: warmth 0.25 gives a 0.5 and green 0.96 − 0.10 × 0.5 = 0.91.
    if (m_warmth <= 0.5) {
        const double a = 2 * m_warmth;
        return {cool.red + (neutral.red - cool.red) * a, toward(cool.green, neutral.green, a),
            toward(cool.blue, neutral.blue, a)};
    }
    const double a = 2 * (m_warmth - 0.5);
    // Red is not blended here because neutral and warm both have red 1.0.
    return {neutral.red, toward(neutral.green, warm.green, a), toward(neutral.blue, warm.blue, a)};
}
