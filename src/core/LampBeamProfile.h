#pragma once

/// The light pool of the machine's lamp: the size of the mask the renderer builds, where its
/// source sits, and how bright each point of it is.
struct LampBeamProfile {
    /// Size of the light-pool mask in pixels.
    static constexpr int width = 720;
    static constexpr int height = 440;
    /// Row of the light source in the mask, from the top.
    static constexpr int sourceY = 416;
    /// Vertical offset of the lamp's glowing part, in points.
    static constexpr double emitterOffsetY = -22;

    /// Brightness from 0 to 1 at `x` pixels from the beam's centre line and `rise` pixels above
    /// the source: a cone that widens as it rises and fades with height, a hot spot above the
    /// source, and soft edges. 0 outside the mask and for points that are not finite.
    static double illumination(double x, double rise);
};
