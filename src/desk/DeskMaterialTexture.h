#pragma once

#include "DeskFinish.h"

#include <QRectF>

class QPainter;

/// The pattern of a desk finish over its base colour: grain lines for walnut and oak, short hair
/// strokes for felt and a fine weave for linen. Charcoal has none, and leather is drawn by
/// `DeskLeatherSurface`.
class DeskMaterialTexture {
public:
    /// `pairedLighting`: the desk is lit by the paired lamps, which lay the wood's sheen from
    /// above instead of from a corner.
    static void draw(QPainter &painter, const QRectF &rect, DeskFinish finish, bool pairedLighting);

    /// How far the grain line that starts at `lineY` lies below it at `x` (wood only).
    static double grainDisplacement(double x, double lineY);

private:
    static void drawWood(QPainter &painter, const QRectF &rect, bool oak);
    static void drawFelt(QPainter &painter, const QRectF &rect);
    static void drawLinen(QPainter &painter, const QRectF &rect);
};
