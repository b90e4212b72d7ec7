#pragma once

#include <QWidget>

class QLabel;
class QSlider;

/// A labelled slider with its value written beside it. The slider moves in whole steps between
/// the row's bounds; `edited` reports a writer's move only.
class SettingsSliderRow : public QWidget {
    Q_OBJECT
public:
    struct Range {
        double minimum;
        double maximum;
        double step;
    };

    SettingsSliderRow(
        const QString &label, Range range, bool percent, const QString &suffix, QWidget *parent = nullptr);

    /// Shows `value` without reporting it.
    void setValue(double value);
    double value() const { return m_value; }
    QSlider *slider() const { return m_slider; }
    QString valueText() const;

    /// A percentage in whole hundredths, rounded half down so that a stored 0.29 reads 29%
    /// (its double is a hair below 0.29).
    static QString percentText(double value);
    /// The whole part of the value followed by the suffix, as "20pt".
    static QString suffixedText(double value, const QString &suffix);

Q_SIGNALS:
    void edited(double value);

private:
    double valueAt(int position) const;
    int positionOf(double value) const;

    Range m_range;
    bool m_percent;
    QString m_suffix;
    double m_value = 0;
    QSlider *m_slider;
    QLabel *m_valueLabel;
};
