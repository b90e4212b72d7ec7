#pragma once

#include "LampAppearance.h"

#include <QImage>
#include <QRectF>

class QPainter;

/// One desk lamp in its 160 × 270 box, painted in code: the bronze lamp (a round foot, a jointed
/// arm and a domed shade reaching over the paper) or the linen lamp (a turned stand under a drum
/// shade). The emitter under the shade is tinted with the lamp's light colour at opacity
/// intensity × 0.45 + 0.55, with a glow of `glowRadius` points at intensity × 0.72.
class DeskLampArtwork {
public:
    static constexpr double glowRadius = 2.2;

    /// Draws into `box` (the lamp's 160 × 270 box at any scale); `mirrored` faces it the other way.
    static void draw(QPainter &painter, const QRectF &box, bool linen, const LampAppearance &appearance,
        bool mirrored = false);

private:
    static void drawBronze(QPainter &painter);
    static void drawLinen(QPainter &painter);
    static void drawEmitter(
        QPainter &painter, QPointF at, double radius, double scale, const LampAppearance &appearance);
    static void blur(QImage &image, int reach);
};
