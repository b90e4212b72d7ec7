#pragma once

#include <QAbstractButton>

class DeskHoverLabel;

/// A round, quiet icon button of the desk: a 34-point control in a 40-point slot showing one of
/// the desk's symbols, brighter while hovered or `active`, with a hover label naming it.
class QuietButton : public QAbstractButton {
    Q_OBJECT

public:
    QuietButton(
        const QString &symbol, const QString &label, DeskHoverLabel *hoverLabel, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QString label() const { return m_label; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    void setOnDark(bool onDark);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_symbol;
    QString m_label;
    DeskHoverLabel *m_hoverLabel;
    bool m_active = false;
    bool m_onDark = false;
    bool m_hovered = false;
};
