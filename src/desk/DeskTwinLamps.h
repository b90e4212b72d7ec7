#pragma once

#include "DeskSceneLayout.h"
#include "LampAppearance.h"

class QPainter;

/// The pair of desk lamps beside the paper where the scene has room for them: a soft shadow
/// under each foot, then the lamps, the second the first mirrored. At night their light colour
/// comes from the lamp's warmth and intensity like the machine's own lamp.
class DeskTwinLamps {
public:
    static void drawShadows(QPainter &painter, const DeskSceneLayout &scene);
    static void draw(QPainter &painter, const DeskSceneLayout &scene, const LampAppearance &appearance);
    /// The light the lamps throw on the desk around their feet and towards the paper.
    static void drawLightPools(
        QPainter &painter, const DeskSceneLayout &scene, const LampAppearance &appearance);
};
