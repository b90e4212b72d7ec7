#pragma once

#include "DeskSceneLayout.h"
#include "WritingPreferences.h"

#include <QImage>
#include <QRectF>

#include <optional>

class QPainter;

/// The paper at night where the machine's lamp falls on it: a wash of the lamp's light colour
/// over the dark paper, shaped by the lamp's footprint around the typing head. The wash lightens
/// the dark sheet only so far that the light night ink keeps its contrast.
class LitPaperSurface {
public:
    /// How far the wash lifts the dark paper at the pool's brightest point: low enough that the
    /// faintest night ink keeps a contrast of 4.5:1 there on every paper and light.
    static constexpr double washStrength = 0.16;

    /// The wash as an image the size of `LampFootprint::mask()`, made once per light, strength
    /// and paper; the stage lays it with the dark in one pass (`NightLighting`).
    static const QImage &wash(const WritingPreferences &preferences);
    /// Paints the wash over paper already drawn, in the coordinates of `headX` and `railY`.
    static void paintWash(
        QPainter &painter, double headX, double railY, const WritingPreferences &preferences);
    /// Paints the part `area` of the night paper, a sheet `size` large, fed by `feedOffset`: on a
    /// desk scene with paired lamps their lamp-lit paper (`DeskLitPaperMaterial`), else the plain
    /// night paper with the wash of the machine's lamp. The two lights are never laid over each
    /// other, which would lift the paper too close to the ink.
    static void paint(QPainter &painter, const QRectF &area, const QSizeF &size, double headX, double railY,
        const WritingPreferences &preferences, double feedOffset,
        const std::optional<DeskSceneLayout> &deskScene);
    /// The area the wash can touch.
    static QRectF washRect(double headX, double railY);
};
