/*
 * A chooser of equal-width segments laid across the widget, at most one of them selected (-1 means
 * none). setTitles and setSelectedIndex only store and repaint. choose() is the one path that
 * emits chosen, and the mouse and arrow-key handlers both go through it.
 */
#include "SettingsSegmentedControl.h"

#include "SettingsStyling.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

SettingsSegmentedControl::SettingsSegmentedControl(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(title);
    setFont(SettingsStyling::systemFont(12));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SettingsSegmentedControl::setTitles(const QStringList &titles)
{
    if (titles == m_titles)
        return;
    m_titles = titles;
    // sizeHint depends on the titles, so the layout is told to ask again.
    updateGeometry();
    update();
}

void SettingsSegmentedControl::setSelectedIndex(int index)
{
    if (index == m_selected)
        return;
    m_selected = index;
    update();
}

void SettingsSegmentedControl::choose(int index)
{
    // Out-of-range indexes are ignored; an in-range one emits chosen even if it is already
    // selected.
    if (index < 0 || index >= m_titles.size())
        return;
    setSelectedIndex(index);
    Q_EMIT chosen(index);
}

QSize SettingsSegmentedControl::sizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString &title : m_titles)
        widest = std::max(widest, metrics.horizontalAdvance(title));
    // Each segment gets the widest title plus 24, and 4 covers the 2-pixel inset on each side:
    // three titles, widest 50, give 226×26.
    return QSize(int(m_titles.size()) * (widest + 24) + 4, 26);
}

QRectF SettingsSegmentedControl::segmentRect(int index) const
{
    const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Dividing by at least 1 avoids a zero divisor when there are no titles.
    const double width = inner.width() / std::max<qsizetype>(m_titles.size(), 1);
    return QRectF(inner.left() + index * width, inner.top(), width, inner.height());
}

void SettingsSegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    QColor ink = pal.color(QPalette::WindowText);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QColor trough = ink;
    trough.setAlphaF(0.07f);
    painter.fillPath(outline, trough);
    QColor edge = ink;
    edge.setAlphaF(hasFocus() ? 0.5f : 0.16f);
    painter.setPen(QPen(edge, hasFocus() ? 1.2 : 0.6));
    painter.drawPath(outline);

    painter.setFont(font());
    for (int i = 0; i < m_titles.size(); ++i) {
        const QRectF segment = segmentRect(i);
        if (i == m_selected) {
            QPainterPath chosen;
            chosen.addRoundedRect(segment, 5, 5);
            painter.fillPath(chosen, isEnabled() ? pal.color(QPalette::Highlight) : edge);
            painter.setPen(Qt::white);
        } else {
            // A separator is drawn at an unselected segment's left edge only when its left
            // neighbour is unselected too, so none touches the selected pill; it stops 5 pixels
            // short of the top and bottom.
            if (i > 0 && i - 1 != m_selected) {
                painter.setPen(QPen(edge, 0.6));
                painter.drawLine(QPointF(segment.left(), segment.top() + 5),
                    QPointF(segment.left(), segment.bottom() - 5));
            }
            painter.setPen(
                pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        }
        painter.drawText(segment, Qt::AlignCenter, m_titles[i]);
    }
}

void SettingsSegmentedControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    for (int i = 0; i < m_titles.size(); ++i) {
        if (segmentRect(i).contains(event->position())) {
            // Clicking the segment already selected does nothing; a click in the 2-pixel border
            // hits no segment and is not passed on.
            if (i != m_selected)
                choose(i);
            return;
        }
    }
}

void SettingsSegmentedControl::keyPressEvent(QKeyEvent *event)
{
    // With no selection, Right chooses segment 0 and Left falls through to QWidget.
    if (event->key() == Qt::Key_Left && m_selected > 0)
        choose(m_selected - 1);
    else if (event->key() == Qt::Key_Right && m_selected + 1 < m_titles.size())
        choose(m_selected + 1);
    else
        QWidget::keyPressEvent(event);
}
