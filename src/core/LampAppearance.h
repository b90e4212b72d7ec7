#pragma once

#include "LampRGB.h"

/// The night lamp for a warmth (0 cool to 1 warm) and an intensity (0.25 to 1): its light colour
/// and the opacities the renderer draws it with. Values out of range are clamped; values that are
/// not finite take the preferences' defaults.
class LampAppearance {
public:
    LampAppearance(double warmth, double intensity);

    double warmth() const { return m_warmth; }
    double intensity() const { return m_intensity; }

    /// Cool blue-white at warmth 0, neutral at 0.5, warm amber at 1, linear between.
    LampRGB lightRGB() const;
    /// The wash of light colour over the paper.
    static constexpr double paperTintOpacity = 0.78;
    double emitterOpacity() const { return 0.55 + 0.45 * m_intensity; }
    double emitterGlowOpacity() const { return 0.2 + 0.4 * m_intensity; }

    friend bool operator==(const LampAppearance &, const LampAppearance &) = default;

private:
    double m_warmth;
    double m_intensity;
};
