/*
 * A row of a fixed-width label, a stretching slider and a fixed-width value label. The slider
 * works in integer positions from 0 to positionOf(maximum), and valueAt turns a position back into
 * a value. setValue blocks the slider's signals, so only moves made on the slider itself reach the
 * lambda that updates m_value and emits edited.
 */
#include "SettingsSliderRow.h"

#include "SettingsStyling.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <cmath>

SettingsSliderRow::SettingsSliderRow(
    const QString &label, Range range, bool percent, const QString &suffix, QWidget *parent)
    : QWidget(parent)
    , m_range(range)
    , m_percent(percent)
    , m_suffix(suffix)
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_valueLabel(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *title = new QLabel(label, this);
    title->setFont(SettingsStyling::systemFont(12));
    title->setFixedWidth(132);
    layout->addWidget(title);

    m_slider->setAccessibleName(label);
    // For a range of 0 to 1 in steps of 0.01 this gives 100 positions and a page step of 10.
    m_slider->setRange(0, positionOf(range.maximum));
    m_slider->setSingleStep(1);
    m_slider->setPageStep(std::max(m_slider->maximum() / 10, 1));
    layout->addWidget(m_slider, 1);

    // Digits of equal width, so the value does not shift as it changes.
    QFont digits = SettingsStyling::systemFont(11);
    digits.setFamilies({QStringLiteral("DejaVu Sans Mono"), digits.family()});
    m_valueLabel->setFont(digits);
    m_valueLabel->setFixedWidth(38);
    m_valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_valueLabel);

    connect(m_slider, &QSlider::valueChanged, this, [this](int position) {
        m_value = valueAt(position);
        m_valueLabel->setText(valueText());
        Q_EMIT edited(m_value);
    });
}

void SettingsSliderRow::setValue(double value)
{
    m_value = value;
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(positionOf(value));
    m_valueLabel->setText(valueText());
}

QString SettingsSliderRow::valueText() const
{
    return m_percent ? percentText(m_value) : suffixedText(m_value, m_suffix);
}

QString SettingsSliderRow::percentText(double value)
{
    // The 1e-9 nudge lifts 0.29 × 100, which evaluates just below 29, back to 29 before flooring.
    return QString::number(qint64(std::floor(value * 100 + 1e-9))) + QLatin1Char('%');
}

QString SettingsSliderRow::suffixedText(double value, const QString &suffix)
{
    // Truncation drops the fraction toward zero: 20.7 gives "20" and -1.5 gives "-1".
    return QString::number(qint64(std::trunc(value))) + suffix;
}

// Positions count steps from the minimum. A value is computed from whole steps so that 29 steps of
// 0.01 from 0 give the double nearest 0.29, as a writer typing it would store.
double SettingsSliderRow::valueAt(int position) const
{
    // For a minimum of 0.5 and a step of 0.25, perUnit is 4, and position 3 gives (2 + 3) / 4 =
    // 1.25.
    const double perUnit = std::round(1 / m_range.step);
    return std::clamp(
        (std::round(m_range.minimum * perUnit) + position) / perUnit, m_range.minimum, m_range.maximum);
}

int SettingsSliderRow::positionOf(double value) const
{
    if (!std::isfinite(value))
        value = m_range.minimum;
    return int(
        std::lround((std::clamp(value, m_range.minimum, m_range.maximum) - m_range.minimum) / m_range.step));
}
