#pragma once

#include <QPushButton>

/// The window's Done button: white text on the accent, shaded toward the bottom, outlined more
/// firmly while focused.
class SettingsDoneButton : public QPushButton {
    Q_OBJECT
public:
    explicit SettingsDoneButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
