#pragma once

#include <QRectF>

class QPainter;

/// The botanical margins of the "garden" preference: small sprigs, buds and leaves in pale ink
/// down both margins of the sheet, repeating every `period` points of the document so that they
/// feed with the paper.
class MarginGarden {
public:
    static constexpr double period = 420;
    /// Paints the ornaments of the document band `visible` (document coordinates) on a sheet of
    /// `paperWidth`, with the painter in document coordinates.
    static void paint(QPainter &painter, const QRectF &visible, double paperWidth, bool night);
};
