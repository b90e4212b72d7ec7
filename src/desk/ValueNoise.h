#pragma once

#include <QtGlobal>

/// Smooth value noise over the plane: a hashed value at every integer lattice point, blended
/// with smoothstep weights. The periodic form wraps the lattice so that an image made from it
/// tiles without a seam. Points that are not finite, or too far out to index the lattice, give 0.
class ValueNoise {
public:
    /// The hashed value in 0..1 of the lattice point (i, j).
    static double lattice(qint64 i, qint64 j, quint64 seed);
    static double value(double x, double y, quint64 seed);
    /// Lattice indexes taken modulo `period` (kept non-negative); a period below 1 counts as 1.
    static double periodic(double x, double y, qint64 period, quint64 seed);
};
