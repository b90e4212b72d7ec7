#include "DeskLightPools.h"

#include <QPainter>

void DeskLightPools::paint(QPainter &painter, const DeskSceneLayout &scene, const LampAppearance &appearance)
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
