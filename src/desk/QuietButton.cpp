/*
 * Draws a round icon button and drives a hover label that several buttons can share. The
 * constructor sets the label, which also fills in the accessible name and description, and sizes
 * the widget to its 40-point hint. paintEvent draws an optional wash circle and then the symbol's
 * stroke and fill paths. The enter and leave events show and hide the label, and a button hides it
 * only while it still shows that button's own text.
 */
#include "QuietButton.h"

#include "DeskHoverLabel.h"
#include "DeskPalette.h"
#include "DeskSymbols.h"

#include <QPainter>

#include <algorithm>

QuietButton::QuietButton(
    const QString &symbol, const QString &label, DeskHoverLabel *hoverLabel, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_label(label)
    , m_hoverLabel(hoverLabel)
{
    // Going through setLabel splits the accessible name and description from the label from the
    // start.
    setLabel(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    resize(sizeHint());
}

void QuietButton::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void QuietButton::setLabel(const QString &label)
{
    // This is checked before m_label changes, because it compares the hover label's current text
    // with the old label.
    const bool shown = m_hoverLabel && m_hoverLabel->isVisible() && m_hoverLabel->text() == m_label;
    m_label = label;
    // "Save · Ctrl+S" gives the name "Save" and the description "Ctrl+S"; the +3 skips the space,
    // dot and space. A label without the separator gets an empty description.
    const qsizetype dot = label.indexOf(QStringLiteral(" \u00b7 "));
    setAccessibleName(dot < 0 ? label : label.left(dot));
    setAccessibleDescription(dot < 0 ? QString() : label.mid(dot + 3));
    // A label that changes under the pointer (the state it names changed) is shown anew.
    if (shown)
        showHoverLabel();
}

void QuietButton::setOpacity(double opacity)
{
    if (m_opacity == opacity)
        return;
    m_opacity = opacity;
    update();
}

void QuietButton::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

void QuietButton::setOnDark(bool onDark)
{
    // Unlike the other setters, this one repaints even when the value is unchanged.
    m_onDark = onDark;
    update();
}

QSize QuietButton::sizeHint() const
{
    return {40, 40};
}

void QuietButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    // The control is 34 points wide and centred in the widget; in the default 40 × 40 size it sits
    // 3 points in from each edge.
    const QRectF control = QRectF(0, 0, 34, 34).translated(QRectF(rect()).center() - QPointF(17, 17));
    const QColor ink = m_onDark ? QColor(216, 214, 200) : QColor(QRgb(DeskPalette::ink));
    // The wash is stronger when the button is active (alpha 0.16) than when it is only hovered or
    // pressed (0.09).
    if (m_active || m_hovered || isDown()) {
        QColor wash = ink;
        wash.setAlphaF(m_active ? 0.16f : 0.09f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawEllipse(control);
    }
    QColor symbolInk = m_active ? ink : QColor(QRgb(DeskPalette::mutedInk));
    if (m_onDark && !m_active)
        symbolInk = QColor(170, 170, 156);
    const DeskSymbols::Symbol symbol = DeskSymbols::symbol(m_symbol);
    // The origin moves 10 points up and to the left of the control's centre, where the symbol's
    // paths are drawn from.
    painter.translate(control.center() - QPointF(10, 10));
    painter.setPen(QPen(symbolInk, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(symbol.stroke);
    painter.setPen(Qt::NoPen);
    painter.setBrush(symbolInk);
    painter.drawPath(symbol.fill);
}

void QuietButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    showHoverLabel();
    QAbstractButton::enterEvent(event);
}

void QuietButton::showHoverLabel()
{
    if (!m_hoverLabel)
        return;
    m_hoverLabel->setText(m_label);
    m_hoverLabel->setOnDark(m_onDark);
    QWidget *parent = m_hoverLabel->parentWidget();
    QPoint at;
    if (m_labelAbove) {
        // Centred over the button, kept inside the parent.
        at = mapTo(parent, QPoint((width() - m_hoverLabel->width()) / 2, -m_hoverLabel->height() - 2));
        // The clamp keeps the label 4 points from either edge of the parent. The max keeps the
        // upper bound at 4 or more when the label is wider than the parent, so the clamp's bounds
        // never cross.
        at.setX(std::clamp(at.x(), 4, std::max(parent->width() - m_hoverLabel->width() - 4, 4)));
    } else {
        // To the left of the button row, so it never covers the paper's text.
        at = mapTo(parent, QPoint(0, (height() - m_hoverLabel->height()) / 2));
        // This shifts the label left by its own width plus 6, so its right edge ends 6 points
        // short of the button.
        at.rx() -= m_hoverLabel->width() + 6;
    }
    m_hoverLabel->move(at);
    m_hoverLabel->show();
    m_hoverLabel->raise();
}

void QuietButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    // The label is hidden only while it shows this button's text, so leaving one button doesn't
    // hide a label that another button has just taken over.
    if (m_hoverLabel && m_hoverLabel->text() == m_label)
        m_hoverLabel->hide();
    QAbstractButton::leaveEvent(event);
}
