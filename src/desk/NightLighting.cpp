#include "NightLighting.h"

#include "LampAppearance.h"
#include "LampFootprint.h"

#include <QPainter>

const QImage &NightLighting::image(const Key &key)
{
    if (m_image.isNull() || !(key == m_key)) {
        m_key = key;
        m_image = build(key);
        ++m_builds;
    }
    return m_image;
}

QImage NightLighting::build(const Key &key)
{
    QImage image(key.size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgbF(0, 0, 0, 0.8f));
    const LampAppearance lamp(key.warmth, key.intensity);
    const QRectF pool = LampFootprint::rect(key.headX, key.railY);
    QPainter painter(&image);
    // A brighter lamp clears more of the dark.
    painter.setOpacity(0.55 + 0.45 * lamp.intensity());
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.drawImage(pool, LampFootprint::mask());
    return image;
}
