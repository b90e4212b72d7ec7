/*
 * Paints the capsule housing for a machine style in a fixed order. The rounded body is filled with
 * the material's colour stops, then comes the material texture clipped to the body, the lamp
 * window, the style's details, and finally the trim outline and an inner highlight. paint reads
 * the material once and passes its texture and trim to paintTexture and paintDetails. The outer
 * save and restore keep pen, brush and render hints from reaching the caller, and an inner pair
 * drops the clip once the texture is done. Textures draw from ValueNoise with fixed seeds, so a
 * housing of a given size paints the same way every time.
 */
#include "StyledCapsuleHousing.h"

#include "ValueNoise.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace {

QColor rgb(quint32 value, int alpha = 255)
{
    // Alpha is always replaced by the given value, 255 by default, whatever alpha the packed
    // colour carries.
    QColor color((QRgb(value)));
    color.setAlpha(alpha);
    return color;
}

void screwHead(QPainter &painter, const QPointF &centre, const QColor &trim)
{
    // Moving the gradient's centre 0.8 up and to the left lights the head from the upper left; its
    // radius of 3 covers the 2.4-point head.
    QRadialGradient metal(centre - QPointF(0.8, 0.8), 3);
    metal.setColorAt(0, QColor(255, 255, 255, 200));
    metal.setColorAt(1, trim);
    painter.setBrush(metal);
    painter.setPen(QPen(QColor(0, 0, 0, 70), 0.5));
    painter.drawEllipse(centre, 2.4, 2.4);
    // The slot is a diagonal across the head, drawn with the same pen as the rim.
    painter.drawLine(centre + QPointF(-1.4, 1.4), centre + QPointF(1.4, -1.4));
}

} // namespace

void StyledCapsuleHousing::paint(QPainter &painter, const QRectF &rect, MechanismStyle style, bool lampOn)
{
    const MechanismMaterial m = material(style);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    // The same path serves for the fill, the texture clip and the final outline.
    body.addRoundedRect(rect, m.cornerRadius, m.cornerRadius);

    // The stops run from the lit top to the shaded bottom, the middle ones as the housing's band.
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    for (qsizetype i = 0; i < m.bodyColors.size(); ++i)
        fill.setColorAt(double(i) / double(m.bodyColors.size() - 1), rgb(m.bodyColors[i]));
    painter.fillPath(body, fill);

    painter.save();
    // Clipping to the body keeps textures that span the whole rectangle, such as brushed lines or
    // the frosted veil, inside the rounded corners. The restore removes the clip before the window
    // and the details are drawn.
    painter.setClipPath(body);
    paintTexture(painter, rect, body, m.texture);
    painter.restore();

    // The lamp's window across the top of the housing.
    const QRectF window(rect.center().x() - 17, rect.top() + 7, 34, 7);
    QLinearGradient glass(window.topLeft(), window.bottomLeft());
    // When the lamp is on, the glass shades from pale warm white to amber; when it is off, it
    // shades between dark greys.
    if (lampOn) {
        glass.setColorAt(0, QColor(255, 244, 214));
        glass.setColorAt(1, QColor(255, 208, 140));
    } else {
        glass.setColorAt(0, QColor(60, 64, 60));
        glass.setColorAt(1, QColor(28, 31, 29));
    }
    painter.setPen(QPen(rgb(m.trim, 200), 0.8));
    painter.setBrush(glass);
    painter.drawRoundedRect(window, 3.5, 3.5);

    // Details are drawn after the window and before the outline, so the trim line passes over any
    // mark that reaches the edge.
    paintDetails(painter, rect, style, m.trim);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(rgb(m.trim, 210), 1.2));
    painter.drawPath(body);
    // A highlight just inside the upper edge.
    painter.setPen(QPen(QColor(255, 255, 255, 70), 0.8));
    // The highlight is inset 1.6 on every side, with the corner radius reduced by the same amount
    // and floored at 0, so it runs parallel to the outline. With a radius of 1 it becomes
    // square-cornered.
    painter.drawRoundedRect(rect.adjusted(1.6, 1.6, -1.6, -1.6), std::max(m.cornerRadius - 1.6, 0.0),
        std::max(m.cornerRadius - 1.6, 0.0));
    painter.restore();
}

void StyledCapsuleHousing::paintTexture(
    QPainter &painter, const QRectF &rect, const QPainterPath &body, MechanismTexture texture)
{
    Q_UNUSED(body);
    switch (texture) {
    case MechanismTexture::none:
        break;
    case MechanismTexture::brushed:
        // Hairlines run every 1.3 points, and each one's noise value picks its colour. Above 0.5
        // the line is white with alpha up to 40 (0.75 gives 30); otherwise it is dark with alpha
        // up to 30 (0.2 gives 24).
        for (double y = rect.top() + 1; y < rect.bottom(); y += 1.3) {
            const double n = ValueNoise::value(y * 0.7, 3, 5);
            painter.setPen(
                QPen(n > 0.5 ? QColor(255, 255, 255, int(40 * n)) : QColor(0, 0, 0, int(30 * (1 - n))), 0.5));
            painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
        }
        break;
    case MechanismTexture::wood:
        painter.setPen(QPen(QColor(40, 22, 10, 70), 0.7));
        // Eleven grain lines run 4.1 points apart from 3 below the top, so the last sits 44 below
        // it. Each wobbles by up to ±2.5 points, using its own noise row (line × 1.7) sampled
        // every 4 points.
        for (int line = 0; line < 11; ++line) {
            QPainterPath grain;
            const double y0 = rect.top() + 3 + line * 4.1;
            grain.moveTo(rect.left(), y0);
            // The path runs up to 4 points past the right edge so its last segment reaches the
            // edge; the clip trims the overflow.
            for (double x = rect.left(); x <= rect.right() + 4; x += 4) {
                const double wobble = (ValueNoise::value(x / 22, line * 1.7, 11) - 0.5) * 5;
                grain.lineTo(x, y0 + wobble);
            }
            painter.drawPath(grain);
        }
        break;
    case MechanismTexture::ceramic:
    case MechanismTexture::enamel: {
        // A glaze: a broad soft highlight across the upper half.
        QLinearGradient gloss(rect.topLeft(), QPointF(rect.left(), rect.center().y()));
        gloss.setColorAt(0, QColor(255, 255, 255, texture == MechanismTexture::enamel ? 120 : 90));
        gloss.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), rect.height() / 2), gloss);
        break;
    }
    case MechanismTexture::matte:
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 260; ++i) {
            // The 260 specks are placed by lattice values in 0..1 scaled to the rectangle, each
            // with its own alpha from 10 to 30. Their positions relative to the rectangle are the
            // same for every housing.
            const double x = rect.left() + ValueNoise::lattice(i, 1, 7) * rect.width();
            const double y = rect.top() + ValueNoise::lattice(i, 2, 7) * rect.height();
            painter.setBrush(QColor(255, 255, 255, 10 + int(20 * ValueNoise::lattice(i, 3, 7))));
            painter.drawEllipse(QPointF(x, y), 0.45, 0.45);
        }
        break;
    case MechanismTexture::mineral:
        painter.setPen(QPen(QColor(255, 250, 245, 110), 0.6));
        for (int vein = 0; vein < 4; ++vein) {
            // The four veins start and end at fixed offsets from the left edge that don't scale
            // with the width. The last ends 97 points in, so on a narrower housing it lies partly
            // outside the clip.
            QPainterPath path(QPointF(rect.left() + 8 + vein * 26, rect.top()));
            path.cubicTo(QPointF(rect.left() + 20 + vein * 24, rect.top() + 14),
                QPointF(rect.left() + vein * 30, rect.top() + 30),
                QPointF(rect.left() + 16 + vein * 27, rect.bottom()));
            painter.drawPath(path);
        }
        break;
    case MechanismTexture::frosted:
        // A faint white veil covers the body first, and 180 fixed specks are scattered over it.
        painter.fillRect(rect, QColor(255, 255, 255, 34));
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < 180; ++i) {
            const double x = rect.left() + ValueNoise::lattice(i, 4, 13) * rect.width();
            const double y = rect.top() + ValueNoise::lattice(i, 5, 13) * rect.height();
            painter.setBrush(QColor(255, 255, 255, 36));
            painter.drawEllipse(QPointF(x, y), 0.6, 0.6);
        }
        break;
    case MechanismTexture::hammered:
        for (int i = 0; i < 40; ++i) {
            const QPointF centre(rect.left() + ValueNoise::lattice(i, 6, 17) * rect.width(),
                rect.top() + ValueNoise::lattice(i, 7, 17) * rect.height());
            const double r = 2.2 + 2 * ValueNoise::lattice(i, 8, 17);
            // Each of the 40 dimples has a radius from 2.2 to 4.2. Offsetting the gradient's
            // centre lights it from the upper left, and it fades to transparent at its rim.
            QRadialGradient dimple(centre - QPointF(r * 0.3, r * 0.3), r);
            dimple.setColorAt(0, QColor(255, 255, 255, 60));
            dimple.setColorAt(0.7, QColor(0, 0, 0, 10));
            dimple.setColorAt(1, QColor(0, 0, 0, 0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(dimple);
            painter.drawEllipse(centre, r, r);
        }
        break;
    }
}

void StyledCapsuleHousing::paintDetails(
    QPainter &painter, const QRectF &rect, MechanismStyle style, quint32 trimValue)
{
    // Details use the trim at full alpha, while paint's outline and window frame use lower alphas
    // of the same colour.
    const QColor trim = rgb(trimValue);
    const QPointF centre = rect.center();
    // Marks are lines in the trim; an open path such as the wave would otherwise be filled.
    painter.setBrush(Qt::NoBrush);
    switch (style) {
    case MechanismStyle::brushedSteel:
        // Grip ribs at both ends.
        painter.setPen(QPen(rgb(trimValue, 150), 0.9));
        for (int i = 0; i < 4; ++i) {
            for (const double x : {rect.left() + 10 + i * 3.0, rect.right() - 10 - i * 3.0})
                painter.drawLine(QPointF(x, rect.top() + 14), QPointF(x, rect.bottom() - 10));
        }
        break;
    case MechanismStyle::champagne:
    case MechanismStyle::racingGreen: {
        // Art Deco diamonds, or the racing stripe's pair of lines.
        painter.setPen(QPen(trim, 0.9));
        // Racing green draws only its two lines and leaves the switch, while champagne goes on to
        // the diamonds.
        if (style == MechanismStyle::racingGreen) {
            painter.drawLine(
                QPointF(rect.left() + 12, centre.y() + 6), QPointF(rect.right() - 12, centre.y() + 6));
            painter.drawLine(
                QPointF(rect.left() + 12, centre.y() + 9), QPointF(rect.right() - 12, centre.y() + 9));
            break;
        }
        // Three diamonds are placed 24 points apart, 8 points below the centre, each 8 points
        // across.
        for (const double dx : {-24.0, 0.0, 24.0}) {
            QPainterPath diamond;
            const QPointF at = centre + QPointF(dx, 8);
            diamond.moveTo(at + QPointF(0, -4));
            diamond.lineTo(at + QPointF(4, 0));
            diamond.lineTo(at + QPointF(0, 4));
            diamond.lineTo(at + QPointF(-4, 0));
            diamond.closeSubpath();
            painter.drawPath(diamond);
        }
        break;
    }
    case MechanismStyle::walnut:
    case MechanismStyle::midnight:
    case MechanismStyle::copper:
        // The screw heads sit 11 points in from each end, 4 points below the centre.
        screwHead(painter, QPointF(rect.left() + 11, centre.y() + 4), trim);
        screwHead(painter, QPointF(rect.right() - 11, centre.y() + 4), trim);
        break;
    case MechanismStyle::seaGlass: {
        painter.setPen(QPen(trim, 0.9));
        // The wave starts 16 points in, on a baseline 8 below the centre. It has six arcs, each 13
        // points wide, with control points alternating above and below the baseline, and it ends
        // 94 points in.
        QPainterPath wave(QPointF(rect.left() + 16, centre.y() + 8));
        for (int i = 0; i < 6; ++i)
            wave.quadTo(QPointF(rect.left() + 22 + i * 13, centre.y() + (i % 2 ? 12 : 4)),
                QPointF(rect.left() + 29 + i * 13, centre.y() + 8));
        painter.drawPath(wave);
        break;
    }
    case MechanismStyle::wildflower:
    case MechanismStyle::lavender: {
        // A small enamel flower in the lower middle.
        const QPointF at = centre + QPointF(0, 9);
        painter.setPen(Qt::NoPen);
        painter.setBrush(
            style == MechanismStyle::wildflower ? QColor(214, 128, 120) : QColor(255, 255, 255, 150));
        for (int i = 0; i < 5; ++i) {
            // Five petals are set 72° apart and 3.2 points from the centre, each with a radius of
            // 2.1; the 1.6-point centre dot is drawn over them.
            const double angle = i * 2 * std::numbers::pi / 5;
            painter.drawEllipse(at + QPointF(std::cos(angle), std::sin(angle)) * 3.2, 2.1, 2.1);
        }
        painter.setBrush(style == MechanismStyle::wildflower ? QColor(236, 196, 92) : trim);
        painter.drawEllipse(at, 1.6, 1.6);
        break;
    }
    case MechanismStyle::porcelain:
    case MechanismStyle::roseQuartz:
    case MechanismStyle::classic:
        painter.setPen(QPen(trim, 0.8));
        // A single trim line runs 8 points below the centre, 18 points in from each end.
        painter.drawLine(
            QPointF(rect.left() + 18, centre.y() + 8), QPointF(rect.right() - 18, centre.y() + 8));
        break;
    }
}
