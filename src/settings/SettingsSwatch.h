#pragma once

#include <QAbstractButton>
#include <QColor>

/// A colour choice: a round swatch above its name, ringed while chosen.
class SettingsSwatch : public QAbstractButton {
    Q_OBJECT
public:
    SettingsSwatch(const QString &name, const QColor &color, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QColor color() const { return m_color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    bool m_selected = false;
};
