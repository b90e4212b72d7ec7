#pragma once

#include "WritingPreferences.h"

#include <QRectF>

class QPainter;

/// The paper at night where the machine's lamp falls on it: a wash of the lamp's light colour
/// over the dark paper, shaped by the lamp's footprint around the typing head. The wash lightens
/// the dark sheet only so far that the light night ink keeps its contrast.
class LitPaperSurface {
public:
    /// Paints the wash over paper already drawn, in the coordinates of `headX` and `railY`.
    static void paintWash(
        QPainter &painter, double headX, double railY, const WritingPreferences &preferences);
    /// The area the wash can touch.
    static QRectF washRect(double headX, double railY);
};
