/*
 * A checkable button drawn as a label on the left and a 32×18 track with a sliding knob on the
 * right. switchRect places the track against the right edge, and both the track painting and the
 * label's width are derived from it.
 */
#include "SettingsSwitch.h"

#include "SettingsStyling.h"

#include <QFontMetrics>
#include <QPainter>

SettingsSwitch::SettingsSwitch(const QString &label, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setFont(SettingsStyling::systemFont(12));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SettingsSwitch::sizeHint() const
{
    return QSize(QFontMetrics(font()).horizontalAdvance(text()) + 60, 22);
}

QRectF SettingsSwitch::switchRect() const
{
    // The track's right edge sits 2.5 pixels in from the widget's; for a height of 22 its top is
    // at 2.5.
    return QRectF(width() - 34.5, (height() - 18) / 2.0 + 0.5, 32, 18);
}

bool SettingsSwitch::hitButton(const QPoint &) const
{
    // Any point in the widget counts as a hit, so clicking the label toggles too.
    return true;
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    painter.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(
        QRectF(0, 0, switchRect().left() - 8, height()), Qt::AlignLeft | Qt::AlignVCenter, text());

    const QRectF track = switchRect();
    QColor ink = pal.color(QPalette::WindowText);
    QColor off = ink;
    off.setAlphaF(0.18f);
    QColor fill = isChecked() ? pal.color(QPalette::Highlight) : off;
    // Disabled scales the existing alpha: the off track goes from 0.18 to about 0.08.
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.45f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double knob = track.height() - 4;
    // The 14-pixel knob sits 2 pixels inside the track, at its right end when checked.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(QColor(255, 255, 255, isEnabled() ? 255 : 170));
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        QColor ring = pal.color(QPalette::Highlight);
        ring.setAlphaF(0.6f);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, 2));
        // The focus ring is 2 pixels outside the track, its radius grown to match.
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), track.height() / 2 + 2, track.height() / 2 + 2);
    }
}
