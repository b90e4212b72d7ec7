/*
 * Paints a push button as a rounded accent plate under a darkening gradient, with an outline that
 * thickens with focus and centred white text; sizeHint measures that same text.
 */
#include "SettingsDoneButton.h"

#include "DeskPalette.h"
#include "SettingsStyling.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

SettingsDoneButton::SettingsDoneButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setFont(SettingsStyling::systemFont(13, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
}

QSize SettingsDoneButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text width plus 22 and line height plus 8: a 40-pixel label in a 16-pixel line gives 62×24.
    return QSize(metrics.horizontalAdvance(text()) + 22, metrics.height() + 8);
}

void SettingsDoneButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Opacity set first fades every later fill and stroke of a disabled button.
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF plate = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(plate, 5, 5);
    QColor accent(QRgb(DeskPalette::accent));
    // While pressed the accent is darkened by factor 114, its value divided by 1.14.
    if (isDown())
        accent = accent.darker(114);
    painter.fillPath(path, accent);
    QLinearGradient shade(plate.topLeft(), plate.bottomLeft());
    shade.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0.04f));
    shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.24f));
    painter.fillPath(path, shade);
    QColor outline(QRgb(DeskPalette::ink));
    outline.setAlphaF(hasFocus() ? 0.75f : 0.25f);
    painter.setPen(QPen(outline, hasFocus() ? 2 : 0.6));
    painter.drawPath(path);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(plate, Qt::AlignCenter, text());
}
