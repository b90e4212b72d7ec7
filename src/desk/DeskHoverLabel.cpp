/*
 * A label in a rounded pill that lets the pointer pass through and starts hidden, so its owner
 * shows, moves and fills it. `setText` resizes it to `sizeHint`, which adds 18 pixels across and 8
 * down around the text in 11-pixel Courier. `setOnDark` swaps the light fill and dark ink for
 * their dark-desk versions.
 */
#include "DeskHoverLabel.h"

#include <QFontInfo>
#include <QPainter>

DeskHoverLabel::DeskHoverLabel(QWidget *parent)
    : QWidget(parent)
{
    // Pointer events pass through the label to the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void DeskHoverLabel::setText(const QString &text)
{
    m_text = text;
    // Resizing fits the pill to the new text. Placing it is left to the caller.
    resize(sizeHint());
    update();
}

void DeskHoverLabel::setOnDark(bool onDark)
{
    m_onDark = onDark;
    update();
}

QFont DeskHoverLabel::labelFont() const
{
    // Courier where it is installed, else its closest Linux relatives.
    QFont font(QStringLiteral("Courier"));
    font.setFamilies({QStringLiteral("Courier"), QStringLiteral("Courier Prime"),
        QStringLiteral("Nimbus Mono PS"), QStringLiteral("Liberation Mono")});
    font.setPixelSize(11);
    return font;
}

QSize DeskHoverLabel::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    return {metrics.horizontalAdvance(m_text) + 18, metrics.height() + 8};
}

void DeskHoverLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_onDark ? QColor(48, 49, 43, 235) : QColor(250, 248, 236, 240));
    // A radius of half the height makes the ends semicircles. The half-pixel inset keeps the
    // antialiased edge inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    painter.setFont(labelFont());
    painter.setPen(m_onDark ? QColor(216, 214, 200) : QColor(54, 59, 50));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
