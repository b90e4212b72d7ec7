#pragma once

#include "WritingPreferences.h"

#include <QPointF>
#include <QRectF>

class QPainter;

/// The paper as a roll, over the sheet's flat drawing: in the band where it curls away over the
/// platen at the top of the view, its texture is drawn as the text is, squeezed toward the fold
/// and narrowed toward the middle; the curl turns from the light, darker toward the fold; and
/// the roll's edge shows as a soft lip, a blurred line just under it. All of it stays with the
/// platen while the paper feeds under it.
class PaperRoll {
public:
    /// The curling band across a view `width` × `viewportHeight`.
    static QRectF band(double width, double viewportHeight);
    /// Paints the part `area` of the band; `scroll` is the document point at the view's top.
    static void paint(QPainter &painter, const QRectF &area, const QPointF &scroll, double width,
        double viewportHeight, const WritingPreferences &preferences, bool dark);
};
