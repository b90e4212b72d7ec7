/*
 * Sizes the two desk lamps by the scene's lamp scale, places them at the scene's left and right
 * lamp positions, and draws each with the lamp artwork, passing a flag that is false for the left
 * and true for the right.
 */
#include "DeskTwinLamps.h"

#include "DeskLampArtwork.h"

#include <QPainter>

QRectF DeskTwinLamps::lampBox(const DeskSceneLayout &scene, bool right)
{
    const double width = DeskSceneLayout::lampWidth * scene.lampScale();
    const double height = DeskSceneLayout::lampHeight * scene.lampScale();
    return {right ? scene.rightLampX() : scene.leftLampX(), scene.lampTop(), width, height};
}

void DeskTwinLamps::draw(QPainter &painter, const DeskSceneLayout &scene, const LampAppearance &appearance)
{
    // A scene that is not visible draws neither lamp.
    if (!scene.isVisible())
        return;
    DeskLampArtwork::draw(painter, lampBox(scene, false), scene.linen(), appearance, false);
    DeskLampArtwork::draw(painter, lampBox(scene, true), scene.linen(), appearance, true);
}
