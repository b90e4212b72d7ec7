/*
 * Static geometry and drawing for a pop-up control: field() insets the frame, chevronBox() and
 * titleRect() are derived from that field, and draw() paints field, box, chevrons, elided title
 * and focus ring from those rectangles and the Look flags. For a 220×26 frame at the origin the
 * field is 218×20 at (1,3), the box 18×16 at (198,5), and the title area 174×20 at (9,3).
 */
#include "SettingsPopUpCell.h"

#include "DeskPalette.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Moves each RGB channel the given fraction of the way from `from` to `to` and keeps from's alpha;
// a fraction of 0 returns from's colour.
QColor blended(const QColor &from, const QColor &to, double fraction)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * fraction),
        float(from.greenF() + (to.greenF() - from.greenF()) * fraction),
        float(from.blueF() + (to.blueF() - from.blueF()) * fraction), from.alphaF());
}

// Scales the existing alpha rather than replacing it: a colour at alpha 0.5 given 0.5 ends at
// 0.25.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

constexpr double fieldRadius = 5;
constexpr double boxWidth = 18;

} // namespace

QRectF SettingsPopUpCell::field(const QRectF &frame)
{
    return frame.adjusted(1, 3, -1, -3);
}

QRectF SettingsPopUpCell::chevronBox(const QRectF &frame)
{
    const QRectF f = field(frame);
    return QRectF(f.right() - 3 - boxWidth, f.top() + 2, boxWidth, f.height() - 4);
}

QRectF SettingsPopUpCell::titleRect(const QRectF &frame)
{
    const QRectF f = field(frame);
    const double left = f.left() + 8;
    // The width is clamped at zero, so a frame too narrow for the chevron box gives an empty title
    // area rather than a negative one.
    return QRectF(left, f.top(), std::max(chevronBox(frame).left() - 15 - left, 0.0), f.height());
}

QColor SettingsPopUpCell::textColor(const Look &look)
{
    return look.dark ? QColor(229, 229, 219) : QColor(QRgb(DeskPalette::ink));
}

QColor SettingsPopUpCell::fillColor(const Look &look)
{
    if (look.dark)
        return blended(QColor(58, 60, 53), Qt::white, look.highlighted ? 0.13 : 0);
    // In the light look the closed field is paper moved 72% toward white and the open one only
    // 16%, so opening darkens it; in the dark look the closed fill is exactly (58,60,53).
    return blended(QColor(QRgb(DeskPalette::paper)), Qt::white, look.highlighted ? 0.16 : 0.72);
}

void SettingsPopUpCell::draw(QPainter &painter, const QRectF &frame, const QString &title, const QFont &font,
    const Look &look, bool focused)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = textColor(look);
    const QRectF f = field(frame);
    QPainterPath fieldPath;
    fieldPath.addRoundedRect(f, fieldRadius, fieldRadius);
    painter.fillPath(fieldPath, fillColor(look));
    painter.setPen(QPen(withAlpha(text, look.enabled ? 0.23 : 0.12), 0.7));
    painter.drawPath(fieldPath);

    // The box darkens from top to bottom, more while the menu is open.
    const QRectF box = chevronBox(frame);
    const QColor boxColor = look.enabled ? QColor(QRgb(DeskPalette::accent)) : withAlpha(text, 0.24);
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, blended(boxColor, Qt::black, look.highlighted ? 0.18 : 0.04));
    shade.setColorAt(1, blended(boxColor, Qt::black, look.highlighted ? 0.36 : 0.24));
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, 3, 3);
    painter.fillPath(boxPath, shade);

    const QPointF c = box.center();
    QPen chevronPen(
        withAlpha(Qt::white, look.enabled ? 1 : 0.65), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(chevronPen);
    // Each chevron is a three-point polyline 5.2 wide, its apex 4.8 from the box centre and its
    // ends 2.2 from it.
    const QPointF up[] = {{c.x() - 2.6, c.y() - 2.2}, {c.x(), c.y() - 4.8}, {c.x() + 2.6, c.y() - 2.2}};
    const QPointF down[] = {{c.x() - 2.6, c.y() + 2.2}, {c.x(), c.y() + 4.8}, {c.x() + 2.6, c.y() + 2.2}};
    painter.drawPolyline(up, 3);
    painter.drawPolyline(down, 3);

    const QRectF titleArea = titleRect(frame);
    painter.setFont(font);
    painter.setPen(withAlpha(text, look.enabled ? 1 : 0.45));
    const QString shown = QFontMetricsF(font).elidedText(title, Qt::ElideRight, titleArea.width());
    painter.drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter, shown);

    if (focused) {
        painter.setPen(QPen(withAlpha(QColor(QRgb(DeskPalette::accent)), 0.6), 2));
        painter.setBrush(Qt::NoBrush);
        // The focus ring sits one pixel outside the field, its radius grown by one to stay
        // concentric.
        painter.drawRoundedRect(f.adjusted(-1, -1, 1, 1), fieldRadius + 1, fieldRadius + 1);
    }
    painter.restore();
}
