#include "LitPaperSurface.h"

#include "LampAppearance.h"
#include "LampFootprint.h"

#include <QPainter>

namespace {

// How far the wash lifts the dark paper at the pool's brightest point.
constexpr double washStrength = 0.2;

QImage tinted(const LampRGB &light)
{
    QImage wash = LampFootprint::mask().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&wash);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(wash.rect(), QColor::fromRgbF(float(light.red), float(light.green), float(light.blue)));
    return wash;
}

} // namespace

void LitPaperSurface::paintWash(
    QPainter &painter, double headX, double railY, const WritingPreferences &preferences)
{
    const LampAppearance lamp(preferences.lampWarmth, preferences.lampIntensity);
    // One tinted pool per light colour; the colour changes only from the settings.
    static LampRGB cachedLight {-1, -1, -1};
    static QImage wash;
    if (!(lamp.lightRGB() == cachedLight)) {
        cachedLight = lamp.lightRGB();
        wash = tinted(cachedLight);
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    painter.setOpacity(LampAppearance::paperTintOpacity * washStrength * lamp.intensity());
    painter.drawImage(washRect(headX, railY), wash);
    painter.restore();
}

QRectF LitPaperSurface::washRect(double headX, double railY)
{
    return LampFootprint::rect(headX, railY);
}
