/*
 * Paints the capsule in layers, each over the last: a soft shadow, the lamp glow when the lamp is
 * on, then the housing. paint saves and restores the painter around its work so the caller's pen,
 * brush and hints survive; paintClassicHousing does the same itself, so it can be called on its
 * own. Non-classic styles hand the housing to StyledCapsuleHousing, and classic ones draw it here
 * from the finish's palette colour.
 */
#include "CapsuleView.h"

#include "DeskPalette.h"
#include "LampAppearance.h"
#include "StyledCapsuleHousing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

void CapsuleView::paint(QPainter &painter, const QRectF &housing) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // The shadow sits 16 to 17 points below the housing centre; for a 110-point housing its radius
    // is 68.2, drawn as an ellipse 136.4 wide and 24 tall.
    QRadialGradient shadow(housing.center() + QPointF(0, 16), housing.width() * 0.62);
    shadow.setColorAt(0, QColor(0, 0, 0, 70));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.setBrush(shadow);
    painter.drawEllipse(housing.center() + QPointF(0, 17), housing.width() * 0.62, 12);

    if (lampOn) {
        // The glow takes the lamp's light colour at emitterGlowOpacity scaled by 0.7 and fades to
        // fully transparent at its edge.
        const LampAppearance lamp(lampWarmth, lampIntensity);
        const LampRGB light = lamp.lightRGB();
        QRadialGradient glow(housing.center() + QPointF(0, -10), housing.width() * 0.7);
        glow.setColorAt(0,
            QColor::fromRgbF(float(light.red), float(light.green), float(light.blue),
                float(lamp.emitterGlowOpacity() * 0.7)));
        glow.setColorAt(1, QColor::fromRgbF(float(light.red), float(light.green), float(light.blue), 0));
        painter.setBrush(glow);
        painter.drawEllipse(
            housing.center() + QPointF(0, -10), housing.width() * 0.7, housing.height() * 0.9);
    }

    // The dip moves only the housing; the shadow and glow stay anchored to the undipped rectangle.
    const QRectF body = striking && !reduceMotion ? housing.translated(0, strikeDip) : housing;
    if (style == MechanismStyle::classic)
        paintClassicHousing(painter, body, finish, lampOn);
    else
        StyledCapsuleHousing::paint(painter, body, style, lampOn);
    painter.restore();
}

void CapsuleView::paintClassicHousing(
    QPainter &painter, const QRectF &rect, CapsuleFinish finish, bool lampOn)
{
    const MechanismMaterial m = material(MechanismStyle::classic);
    // The fill runs from 112% lighter at the top, through the base colour at 55%, to 128% darker
    // at the bottom.
    const QColor base((QRgb(DeskPalette::capsuleColor(finish))));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(rect, m.cornerRadius, m.cornerRadius);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, base.lighter(112));
    fill.setColorAt(0.55, base);
    fill.setColorAt(1, base.darker(128));
    painter.fillPath(body, fill);

    // The lamp window is 40 × 8 points, centred across and 8 points below the top; its glass is
    // warm when the lamp is on and dark otherwise.
    const QRectF window(rect.center().x() - 20, rect.top() + 8, 40, 8);
    QLinearGradient glass(window.topLeft(), window.bottomLeft());
    glass.setColorAt(0, lampOn ? QColor(255, 244, 214) : QColor(64, 68, 62));
    glass.setColorAt(1, lampOn ? QColor(255, 206, 136) : QColor(30, 33, 31));
    painter.setPen(QPen(QColor((QRgb(m.trim))), 0.8));
    painter.setBrush(glass);
    painter.drawRoundedRect(window, 4, 4);

    // The type guide: a small notch over the writing point.
    painter.setPen(QPen(QColor((QRgb(m.trim))), 1.2));
    painter.drawLine(
        QPointF(rect.center().x(), rect.bottom() - 12), QPointF(rect.center().x(), rect.bottom() - 5));

    // A dark outline on the body, then a light inner edge inset by 1.5 with its radius cut by 1.5
    // so the two corners stay concentric.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    painter.drawPath(body);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 0.8));
    painter.drawRoundedRect(rect.adjusted(1.5, 1.5, -1.5, -1.5), m.cornerRadius - 1.5, m.cornerRadius - 1.5);
    painter.restore();
}
