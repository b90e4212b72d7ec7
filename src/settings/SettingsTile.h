#pragma once

#include <QAbstractButton>

/// A choice drawn as a tile: a selection mark, the name and a line of detail on a rounded plate
/// that brightens while chosen.
class SettingsTile : public QAbstractButton {
    Q_OBJECT
public:
    SettingsTile(const QString &name, const QString &detail, QWidget *parent = nullptr);

    QString detail() const { return m_detail; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setNight(bool night);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_detail;
    bool m_selected = false;
    bool m_night = false;
};
