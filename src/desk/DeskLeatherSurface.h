#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

/// The leather desk's grain: a 512 × 512 grey height-shaded image made once per process from
/// periodic value noise and two layers of creases, so that it tiles without a seam, laid over the
/// leather's colour in soft light.
class DeskLeatherSurface {
public:
    static constexpr int imageSize = 512;

    /// The grain picture (opaque greys), made on first use.
    static const QImage &grainImage();
    /// Tiles the grain over `rect` at scale 2, soft light at min(strength, 1) × 0.66; nothing for
    /// a negative strength.
    static void draw(QPainter &painter, const QRectF &rect, double strength);

    /// The distance of a point to the nearest crease of a periodic cell pattern (cells of one
    /// lattice unit, each with one jittered centre): half the gap between the nearest and the
    /// second nearest centre, 0 on a crease.
    static double creaseDistance(double x, double y, qint64 period, quint64 seed);
    /// The image, made anew (the tests compare two makings).
    static QImage makeGrain();
};
