#pragma once

#include "DeskSceneLayout.h"
#include "LampAppearance.h"

#include <QImage>

class QPainter;

/// The light the paired lamps throw on the desk: each lamp's beam as
/// `DeskSceneLayout::desktopLight` gives it, the right lamp's mirrored, screened over the desk in
/// the lamps' light colour. The paper's edge takes its light from the same beams, so the pool on
/// the desk runs on into the light along the sheet.
class DeskLightPools {
public:
    /// How much of the light colour is screened over the desk where a lamp at full intensity
    /// gives a light of 1.
    static constexpr double strength = 0.3;
    /// The light mask is this many points to a pixel: the beams change over tens of points.
    static constexpr int maskScale = 2;

    /// The light of both lamps at a point of the window, 0 to 1; 0 when the lamps are not shown.
    static double light(const DeskSceneLayout &scene, double x, double y);
    /// The light over the whole window, one pixel per `maskScale` points sampled at the pixel's
    /// centre, made once per scene.
    static QImage mask(const DeskSceneLayout &scene);
    static void paint(QPainter &painter, const DeskSceneLayout &scene, const LampAppearance &appearance);
};
