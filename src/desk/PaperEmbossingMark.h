#pragma once

#include "PaperEmbossing.h"

#include <QRectF>

class QPainter;

/// A blind-embossed motif pressed into the sheet's top corner: a botanical sprig, a monogram
/// or a sunburst, drawn as a light edge and a dark edge with no ink, deeper with `depth`.
class PaperEmbossingMark {
public:
    static void paint(QPainter &painter, const QRectF &box, PaperEmbossing style, double depth, bool night);
    /// Where the mark sits on a sheet of `paperWidth`, in document coordinates.
    static QRectF placement(double paperWidth);
};
