#pragma once

#include <QWidget>

class QVBoxLayout;

/// A card of a Settings section: a title in the typewriter face, an optional subtitle, a divider,
/// then the card's rows, on a softly filled rounded plate.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    SettingsCard(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QVBoxLayout *rows() const { return m_layout; }
    void setFill(const QColor &fill);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QColor m_fill;
    QVBoxLayout *m_layout;
};
