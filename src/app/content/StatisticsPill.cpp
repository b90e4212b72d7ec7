/*
 * Draws a rounded capsule of summary text whose colours follow the paper and night mode, and fades
 * it in and out. setSummary updates the accessible name and resizes the widget to the text plus
 * padding. setPaper swaps the colours only when they change. setShown animates an opacity effect,
 * and the widget is hidden only once a fade-out has finished.
 */
#include "content/StatisticsPill.h"

#include "DeskPalette.h"

#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QFont pillFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(11);
    font.setWeight(QFont::Medium);
    return font;
}

constexpr int fadeMs = 180;

} // namespace

// Night colours are fixed. Day colours take the text and border from the desk's ink colours and
// the fill from the chosen paper, all partly transparent.
StatisticsPill::Colors StatisticsPill::colors(bool nightMode, PaperKind paper)
{
    if (nightMode) {
        return {withAlpha(QColor(216, 214, 200), 0.78), withAlpha(QColor(48, 49, 43), 0.92),
            withAlpha(Qt::white, 0.14)};
    }
    return {withAlpha(QColor(QRgb(DeskPalette::mutedInk)), 0.84),
        withAlpha(QColor(QRgb(DeskPalette::paperColor(paper))), 0.92),
        withAlpha(QColor(QRgb(DeskPalette::ink)), 0.14)};
}

StatisticsPill::StatisticsPill(QWidget *parent)
    : QWidget(parent)
    , m_colors(colors(false, PaperKind::ivory))
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFont(pillFont());
    m_opacity->setOpacity(1);
    setGraphicsEffect(m_opacity);
    m_fade->setDuration(fadeMs);
    // A fade that ends while the pill is meant to be shown leaves it visible; only a finished
    // fade-out hides it.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (!m_shown)
            hide();
    });
    // The summary is empty on this first call, but the accessible name is also still empty, so the
    // name and size are set anyway.
    setSummary(QString());
}

void StatisticsPill::setSummary(const QString &summary)
{
    if (summary == m_summary && !accessibleName().isEmpty())
        return;
    m_summary = summary;
    setAccessibleName(QStringLiteral("Document statistics: ") + summary);
    resize(sizeHint());
    update();
}

void StatisticsPill::setPaper(bool nightMode, PaperKind paper)
{
    const Colors colors = StatisticsPill::colors(nightMode, paper);
    if (colors == m_colors)
        return;
    m_colors = colors;
    update();
}

void StatisticsPill::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_fade->stop();
    // Starting from the current opacity lets a reversed fade continue from where the interrupted
    // one stopped, without a jump.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    // The widget is shown before fading in; hiding waits for the fade-out's finished signal.
    if (shown)
        show();
    m_fade->start();
}

QSize StatisticsPill::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(m_summary);
    // For example, text 100 px wide gives a capsule of 124 × 34.
    return {textWidth + 2 * horizontalPadding, capsuleHeight};
}

void StatisticsPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the edge, so the capsule keeps its size.
    const QRectF outer = QRectF(rect());
    const QRectF inner = outer.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    // A corner radius of half the height makes both ends semicircles.
    capsule.addRoundedRect(outer, outer.height() / 2, outer.height() / 2);
    painter.fillPath(capsule, m_colors.fill);
    painter.setPen(QPen(m_colors.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    painter.setPen(m_colors.text);
    painter.drawText(outer.adjusted(horizontalPadding, 0, -horizontalPadding, 0), Qt::AlignCenter, m_summary);
}
