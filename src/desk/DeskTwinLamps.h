#pragma once

#include "DeskSceneLayout.h"
#include "LampAppearance.h"

#include <QRectF>

class QPainter;

/// The pair of desk lamps beside the paper where the scene has room for them, the second the
/// first mirrored. Their light colour comes from the lamp's warmth and intensity like the
/// machine's own lamp. The light they throw is `DeskLightPools`, their shadows `DeskLampShadows`.
class DeskTwinLamps {
public:
    static void draw(QPainter &painter, const DeskSceneLayout &scene, const LampAppearance &appearance);
    /// The box of the left or the right lamp, `lampWidth` × `lampHeight` times the scene's scale.
    static QRectF lampBox(const DeskSceneLayout &scene, bool right);
};
