#include "DeskTwinLamps.h"

#include "DeskLampArtwork.h"

#include <QPainter>

namespace {

QRectF lampBox(const DeskSceneLayout &scene, bool right)
{
    const double width = DeskSceneLayout::lampWidth * scene.lampScale();
    const double height = DeskSceneLayout::lampHeight * scene.lampScale();
    return {right ? scene.rightLampX() : scene.leftLampX(), scene.lampTop(), width, height};
}

} // namespace

void DeskTwinLamps::drawShadows(QPainter &painter, const DeskSceneLayout &scene)
{
    if (!scene.isVisible())
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const bool right : {false, true}) {
        const QRectF box = lampBox(scene, right);
        const double footX = right ? box.right() - DeskSceneLayout::lampFootX * scene.lampScale()
                                   : box.left() + DeskSceneLayout::lampFootX * scene.lampScale();
        const QPointF foot(footX, scene.footY() + 6 * scene.lampScale());
        const double rx = 52 * scene.lampScale();
        const double ry = 16 * scene.lampScale();
        QRadialGradient shadow(foot, rx);
        shadow.setColorAt(0, QColor(0, 0, 0, 110));
        shadow.setColorAt(1, QColor(0, 0, 0, 0));
        painter.setBrush(shadow);
        painter.save();
        painter.translate(foot);
        painter.scale(1, ry / rx);
        painter.translate(-foot);
        painter.drawEllipse(foot, rx, rx);
        painter.restore();
    }
    painter.restore();
}

void DeskTwinLamps::draw(QPainter &painter, const DeskSceneLayout &scene, const LampAppearance &appearance)
{
    if (!scene.isVisible())
        return;
    DeskLampArtwork::draw(painter, lampBox(scene, false), scene.linen(), appearance, false);
    DeskLampArtwork::draw(painter, lampBox(scene, true), scene.linen(), appearance, true);
}

void DeskTwinLamps::drawLightPools(
    QPainter &painter, const DeskSceneLayout &scene, const LampAppearance &appearance)
{
    if (!scene.isVisible())
        return;
    const LampRGB rgb = appearance.lightRGB();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    for (const double emitterX : {scene.leftEmitterX(), scene.rightEmitterX()}) {
        // The beam falls below the shade and spreads over the desk towards the foot.
        const QPointF centre(emitterX, scene.footY() - 40 * scene.lampScale());
        const double radius = 190 * scene.lampScale();
        QRadialGradient pool(centre, radius);
        pool.setColorAt(0,
            QColor::fromRgbF(
                float(rgb.red), float(rgb.green), float(rgb.blue), float(0.22 * appearance.intensity())));
        pool.setColorAt(1, QColor::fromRgbF(float(rgb.red), float(rgb.green), float(rgb.blue), 0));
        painter.setBrush(pool);
        painter.save();
        painter.translate(centre);
        painter.scale(1, 0.8);
        painter.translate(-centre);
        painter.drawEllipse(centre, radius, radius);
        painter.restore();
    }
    painter.restore();
}
