/*
 * Paints a soft dark ellipse under each paired lamp's foot, with the right foot placed as the
 * mirror of the left inside the right lamp's box.
 */
#include "DeskLampShadows.h"

#include <QPainter>

void DeskLampShadows::paint(QPainter &painter, const DeskSceneLayout &scene)
{
    if (!scene.isVisible())
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    const double s = scene.lampScale();
    const double footOffset = DeskSceneLayout::lampFootX * s;
    const double rightEdge = scene.rightLampX() + DeskSceneLayout::lampWidth * s;
    for (const double footX : {scene.leftLampX() + footOffset, rightEdge - footOffset}) {
        const QPointF foot(footX, scene.footY() + 6 * s);
        const double rx = 52 * s;
        const double ry = 16 * s;
        QRadialGradient shadow(foot, rx);
        shadow.setColorAt(0, QColor(0, 0, 0, 110));
        shadow.setColorAt(1, QColor(0, 0, 0, 0));
        painter.setBrush(shadow);
        painter.save();
        painter.translate(foot);
        // A round radial gradient, squashed about the foot to 16/52 of its height, so the fade
        // follows the ellipse.
        painter.scale(1, ry / rx);
        painter.translate(-foot);
        painter.drawEllipse(foot, rx, rx);
        painter.restore();
    }
    painter.restore();
}
