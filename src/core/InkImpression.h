#pragma once

#include <cstdint>

/// How one typewriter strike inked one letter: a little darker or fainter than its neighbours,
/// nudged off its place, sometimes smudged. It is a pure function of the letter, its index and
/// the ink settings, so a letter keeps its look across redraws.
struct InkImpression {
    InkImpression(std::int64_t characterIndex, char16_t codeUnit, double buildup, double pointSize);

    double opacity = 1; // alpha of the letter
    double offsetX = 0; // shift of the letter in points
    double offsetY = 0;
    double spread = 0; // radius of the smudge in points, 0 for none
    double spreadOpacity = 0; // alpha of the smudge copies

    friend bool operator==(const InkImpression &, const InkImpression &) = default;
};
