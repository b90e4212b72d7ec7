#pragma once

#include <QImage>

/// The generated paper tiles: laid paper (fine laid lines crossed by chain lines, with a few
/// flecks) and cotton paper (many flecks and fibres). Each is 512 × 512 pixels drawn at device
/// pixel ratio 2, so 256 × 256 points, and comes out the same, byte for byte, on every run.
class PaperTiles {
public:
    static constexpr int tilePoints = 256;
    static constexpr int laidLineCount = 80;
    static constexpr int chainLineCount = 8;

    /// Made once per process.
    static const QImage &laid();
    static const QImage &cotton();

    /// A fresh tile, for the cached ones above and for tests.
    static QImage generateLaid();
    static QImage generateCotton();

    /// The flecks' hash of a 32-bit value, in 0..1.
    static double fibreHash(quint32 value);
};
