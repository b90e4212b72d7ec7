#pragma once

/// A light colour, each channel from 0 to 1.
struct LampRGB {
    double red = 0;
    double green = 0;
    double blue = 0;

    friend bool operator==(const LampRGB &, const LampRGB &) = default;
};
