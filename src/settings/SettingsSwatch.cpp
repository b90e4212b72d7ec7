/*
 * A colour button: a disc of m_color centred above its name, ringed while selected or focused.
 * setSelected keeps the accessible description in step with the ring.
 */
#include "SettingsSwatch.h"

#include "SettingsStyling.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr double circle = 26;
constexpr double ringGap = 4;
// The disc starts 8 pixels down, leaving room for the ring drawn ringGap outside it.
constexpr double top = 4 + ringGap;
} // namespace

SettingsSwatch::SettingsSwatch(const QString &name, const QColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setText(name);
    setAccessibleName(name);
    setAccessibleDescription(QStringLiteral("Not selected"));
    setFont(SettingsStyling::systemFont(9));
    setFocusPolicy(Qt::TabFocus);
    // The size is fixed only after text and font are set, because sizeHint measures both.
    setFixedSize(sizeHint());
}

void SettingsSwatch::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("Selected") : QStringLiteral("Not selected"));
    update();
}

QSize SettingsSwatch::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = std::max(int(circle + 2 * ringGap + 2), metrics.horizontalAdvance(text()) + 4);
    // The width is the ringed disc (36) or the name plus 4, whichever is wider; the height is 46
    // plus the font's line height, so 57 for an 11-pixel line.
    return QSize(width, int(top + circle + 7 + metrics.height() + 4 + 1));
}

void SettingsSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc((width() - circle) / 2, top, circle, circle);
    painter.setBrush(m_color);
    painter.setPen(QPen(QColor(0, 0, 0, 51), 0.8));
    painter.drawEllipse(disc);
    QColor ink = palette().color(QPalette::WindowText);
    if (m_selected || hasFocus()) {
        // Selection outranks focus: the ring is 70% ink when selected and 30% when only focused.
        ink.setAlphaF(m_selected ? 0.7f : 0.3f);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ink, 1));
        painter.drawEllipse(disc.adjusted(-ringGap, -ringGap, ringGap, ringGap));
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(QRectF(0, disc.bottom() + 7, width(), QFontMetrics(font()).height()),
        Qt::AlignHCenter | Qt::AlignTop, text());
}
