/*
 * Gives one letter a stable ink look by hashing its index and code unit. The hash chooses a strike
 * kind, a shade and the offsets. Buildup scales the darkening, fading, smudge and offsets, and
 * point size scales the distances.
 */
#include "InkImpression.h"

#include "private/GeometryMath.h"

#include <algorithm>

using namespace GeometryMath;

InkImpression::InkImpression(std::int64_t characterIndex, char16_t codeUnit, double buildup, double pointSize)
{
    const double b = std::isfinite(buildup) ? clamp01(buildup) : 0.55;
    const double size = std::isfinite(pointSize) ? std::clamp(pointSize, 1.0, 144.0) : 20;
    // Sizes clamp to 1–144, so m runs from 0.05 to 7.2 and is 1 at 20 pt.
    const double m = size / 20;

    // SplitMix64's finaliser over the index and the letter, in wrapping unsigned arithmetic.
    std::uint64_t z = std::uint64_t(characterIndex) * 0x9E3779B97F4A7C15ULL
        + std::uint64_t(codeUnit) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z = z ^ (z >> 31);

    const double v = double((z >> 12) % 101) / 100;
    const double base = 0.82 + 0.18 * v;
    // Of the 100 residues, 0–23 give a heavy strike, 24–41 a faint one and the other 58 a plain
    // one.
    const std::uint64_t kind = z % 100;
    if (kind < 24) { // heavy strike
        opacity = base + (1 - base) * b;
        spread = m * b * (0.46 + 0.24 * v);
        spreadOpacity = 0.3 + 0.28 * b;
    } else if (kind < 42) { // faint strike
        // Example: base 0.82, v 0 and b 1 give 0.82 − 0.22 = 0.6.
        opacity = base - (0.22 + 0.12 * v) * b;
    } else {
        opacity = base;
    }
    // Each residue from 0 to 6 becomes a step from −3 to +3. At b 1 and m 1 this is at most ±0.105
    // pt across and ±0.3 pt down.
    offsetX = (double((z >> 24) % 7) - 3) * 0.035 * b * m;
    offsetY = (double((z >> 8) % 7) - 3) * (0.065 + 0.035 * b) * m;
}
