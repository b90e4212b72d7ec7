/*
 * Value noise. lattice hashes an integer grid point and a seed to a value in 0..1, and blended
 * mixes the four corners around a point with smoothstep weights. value samples the plain lattice,
 * while periodic wraps the corner indexes so that the pattern repeats every period cells in both
 * directions.
 */
#include "ValueNoise.h"

#include <cmath>

namespace {

// Beyond this the floor of a coordinate no longer fits the lattice's 64-bit indexes safely.
constexpr double coordinateLimit = 4.0e15;

double smooth(double t)
{
    // Smoothstep gives 0 at 0, 0.5 at 0.5 and 1 at 1, and it is flat at both ends, so neighbouring
    // cells join without creases.
    return t * t * (3 - 2 * t);
}

qint64 wrapped(qint64 index, qint64 period)
{
    const qint64 rest = index % period;
    // C++ % keeps the dividend's sign, so −1 % 4 gives −1; adding the period moves it to 3.
    return rest < 0 ? rest + period : rest;
}

template<typename Corner> double blended(double x, double y, Corner corner)
{
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > coordinateLimit
        || std::abs(y) > coordinateLimit)
        return 0;
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto i = qint64(fx);
    const auto j = qint64(fy);
    const double tx = smooth(x - fx);
    const double ty = smooth(y - fy);
    const double top = corner(i, j) + (corner(i + 1, j) - corner(i, j)) * tx;
    const double bottom = corner(i, j + 1) + (corner(i + 1, j + 1) - corner(i, j + 1)) * tx;
    // At x = 2.5 the point lies midway between columns 2 and 3 and takes equal weight from both.
    // The result stays within the range of the corner values, 0..1.
    return top + (bottom - top) * ty;
}

} // namespace

double ValueNoise::lattice(qint64 i, qint64 j, quint64 seed)
{
    // Unsigned arithmetic wraps by definition; the signed indexes convert modulo 2^64.
    quint64 h = seed + (quint64(j) * 4099u + quint64(i)) * 0x9E3779B185EBCA87ull;
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    // The low 16 bits are scaled so that 0 maps to 0 and 65535 maps to 1.
    return double((h ^ (h >> 31)) & 0xFFFF) / 65535.0;
}

double ValueNoise::value(double x, double y, quint64 seed)
{
    return blended(x, y, [seed](qint64 i, qint64 j) { return lattice(i, j, seed); });
}

double ValueNoise::periodic(double x, double y, qint64 period, quint64 seed)
{
    // A period below 1 is treated as 1, so every corner wraps to (0, 0) and the result is
    // constant; this also keeps wrapped from dividing by zero.
    const qint64 p = std::max<qint64>(period, 1);
    return blended(
        x, y, [seed, p](qint64 i, qint64 j) { return lattice(wrapped(i, p), wrapped(j, p), seed); });
}
