#pragma once

#include "DeskSceneLayout.h"
#include "LampAppearance.h"

class QPainter;

/// The light the paired lamps throw on the desk, screened over it in the lamps' light colour.
class DeskLightPools {
public:
    static void paint(QPainter &painter, const DeskSceneLayout &scene, const LampAppearance &appearance);
};
