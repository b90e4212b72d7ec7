#pragma once

#include "DeskSceneLayout.h"

class QPainter;

/// The soft shadow each of the paired lamps casts on the desk around its foot, drawn under the
/// lamps; nothing when the scene shows no lamps.
class DeskLampShadows {
public:
    static void paint(QPainter &painter, const DeskSceneLayout &scene);
};
