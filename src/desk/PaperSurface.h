#pragma once

#include "WritingPreferences.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

class QPainter;

/// The sheet under the text, bottom to top: the paper colour of the kind (by day) or the dark
/// night paper the editor inks in light colours (`dark`), a soft gradient across the sheet, the
/// texture, the embossing mark, the botanical margins for the "garden" preference, and a shading
/// along both sides. Everything but the gradient and the shading is anchored to the document,
/// so that it moves with the paper.
class PaperSurface {
public:
    /// Paints the part `area` of a sheet `paperWidth` wide (painter in viewport coordinates);
    /// `scroll` is the document point at the viewport's top-left corner.
    static void paint(QPainter &painter, const QRectF &area, const QPointF &scroll, double paperWidth,
        const WritingPreferences &preferences, bool dark);
    /// What repeats down the sheet, colour, gradient, texture and side shading, one tile high:
    /// made once per look and width.
    static const QImage &strip(
        double paperWidth, double devicePixelRatio, const WritingPreferences &preferences, bool dark);
    /// The colour of the sheet.
    static QColor color(PaperKind kind, bool dark);
};
