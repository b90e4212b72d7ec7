#include "CaretMotion.h"

#include <algorithm>
#include <cmath>

namespace {

// The ease-out's timing curve: a cubic Bézier from (0, 0) to (1, 1) through (0, 0) and (0.58, 1).
constexpr double easeOutX2 = 0.58;

double bezierX(double s)
{
    return 3 * (1 - s) * s * s * easeOutX2 + s * s * s;
}

double bezierY(double s)
{
    return 3 * (1 - s) * s * s + s * s * s;
}

// The curve's parameter at time share `x`; x(s) rises monotonically, so halving always finds it.
double bezierParameter(double x)
{
    double low = 0;
    double high = 1;
    for (int i = 0; i < 60; ++i) {
        const double middle = (low + high) / 2;
        (bezierX(middle) < x ? low : high) = middle;
    }
    return (low + high) / 2;
}

bool positiveFinite(double value)
{
    return std::isfinite(value) && value > 0;
}

} // namespace

CaretMotion CaretMotion::easeOut(double seconds)
{
    CaretMotion motion;
    if (!positiveFinite(seconds))
        return motion;
    motion.m_kind = Kind::easeOut;
    motion.m_duration = seconds;
    return motion;
}

CaretMotion CaretMotion::spring(double mass, double stiffness, double damping)
{
    CaretMotion motion;
    // Without damping a spring never comes to rest.
    if (!positiveFinite(mass) || !positiveFinite(stiffness) || !positiveFinite(damping))
        return motion;
    motion.m_kind = Kind::spring;
    motion.m_natural = std::sqrt(stiffness / mass);
    const double ratio = damping / (2 * std::sqrt(stiffness * mass));
    motion.m_decay = ratio * motion.m_natural;
    motion.m_frequency = ratio < 1 ? motion.m_natural * std::sqrt(1 - ratio * ratio) : 0;

    // The time after which the offset stays within the rest share: for a swinging spring the
    // offset's envelope, e^(−decay t) / √(1 − ratio²); otherwise the offset itself, which only
    // falls.
    const auto bound = [&motion, ratio](double t) {
        if (ratio < 1)
            return std::exp(-motion.m_decay * t) / std::sqrt(1 - ratio * ratio);
        return motion.springOffset(t);
    };
    double high = 1;
    while (bound(high) > springRest && high < 1e6)
        high *= 2;
    double low = 0;
    for (int i = 0; i < 60; ++i) {
        const double middle = (low + high) / 2;
        (bound(middle) > springRest ? low : high) = middle;
    }
    motion.m_duration = high;
    return motion;
}

CaretMotion CaretMotion::forCaret(const CaretPosition &previous, const CaretPosition &next, bool letterMode,
    PaperStartPosition preferred, PaperMotion motion, bool reduceMotion)
{
    if (!letterMode || reduceMotion || next.startPosition != preferred
        || next.followingTextBottom != previous.followingTextBottom)
        return immediate();
    if (motion == PaperMotion::roll)
        return easeOut(previous.x - next.x > newLineDistance ? newLineSeconds : letterSeconds);
    return spring(springMass, springStiffness, springDamping);
}

bool CaretMotion::finished(double seconds) const
{
    return m_kind == Kind::immediate || !(seconds < m_duration);
}

double CaretMotion::progress(double seconds) const
{
    if (finished(seconds))
        return 1;
    if (!(seconds > 0))
        return 0;
    if (m_kind == Kind::easeOut)
        return bezierY(bezierParameter(seconds / m_duration));
    return 1 - springOffset(seconds);
}

double CaretMotion::springOffset(double t) const
{
    // The share of the distance still to go for a spring let go at rest: underdamped, critically
    // damped or overdamped.
    if (m_frequency > 0)
        return std::exp(-m_decay * t)
            * (std::cos(m_frequency * t) + m_decay / m_frequency * std::sin(m_frequency * t));
    const double ratio = m_decay / m_natural;
    if (ratio == 1)
        return std::exp(-m_natural * t) * (1 + m_natural * t);
    const double root = m_natural * std::sqrt(ratio * ratio - 1);
    const double fast = -m_decay - root;
    const double slow = -m_decay + root;
    return (slow * std::exp(fast * t) - fast * std::exp(slow * t)) / (slow - fast);
}
