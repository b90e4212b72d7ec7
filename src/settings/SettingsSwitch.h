#pragma once

#include <QAbstractButton>

/// A labelled on/off switch: the label at the leading edge, the switch at the trailing one.
/// `clicked` reports the writer's change; setChecked() from code is silent to its row.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    QRectF switchRect() const;
};
