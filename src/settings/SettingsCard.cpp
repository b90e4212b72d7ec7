/*
 * Builds a settings card: a header (title label, optional wrapped subtitle), a one-pixel divider,
 * then whatever rows callers add through rows(), which returns this same layout. The card paints
 * its own rounded plate in m_fill beneath its children, outlined faintly in the window-text
 * colour, and setFill repaints only when the colour changes.
 */
#include "SettingsCard.h"

#include "SettingsStyling.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A hairline in the text colour, faint.
class SettingsDivider : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return QSize(10, 1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor line = palette().color(QPalette::WindowText);
        // 0.45 × 0.3 gives the divider an alpha of 0.135 of the text colour.
        line.setAlphaF(0.45f * 0.3f);
        painter.fillRect(rect(), line);
    }
};

} // namespace

// The layout is parented to the card, so it becomes the card's layout; the default fill, white at
// 30% alpha, equals the day card fill of SettingsStyling.
SettingsCard::SettingsCard(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_fill(QColor::fromRgbF(1, 1, 1, 0.3f))
    , m_layout(new QVBoxLayout(this))
{
    setAccessibleName(title);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(20);

    auto *header = new QVBoxLayout;
    header->setSpacing(6);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setFont(SettingsStyling::courierFont(17));
    header->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *subtitleLabel = new QLabel(subtitle, this);
        subtitleLabel->setFont(SettingsStyling::systemFont(11));
        subtitleLabel->setForegroundRole(QPalette::PlaceholderText);
        subtitleLabel->setWordWrap(true);
        header->addWidget(subtitleLabel);
    }
    m_layout->addLayout(header);
    auto *divider = new SettingsDivider(this);
    divider->setFixedHeight(1);
    m_layout->addWidget(divider);
}

void SettingsCard::setFill(const QColor &fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
}

void SettingsCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    // Insetting by 0.3 keeps the 0.6-wide outline, which is stroked centred on the path, inside
    // the widget's rectangle.
    plate.addRoundedRect(QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3), 12, 12);
    painter.fillPath(plate, m_fill);
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.11f);
    painter.setPen(QPen(outline, 0.6));
    painter.drawPath(plate);
}
