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
    void setSymbol(const QString &symbol);
    /// "Action · Shortcut": the hover label shows it whole, the accessible name is the action.
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    void setOnDark(bool onDark);
    /// Drawn this opaque, for a row that fades away in focus mode.
    void setOpacity(double opacity);
    /// Puts the hover label above the button rather than to its left.
    void setHoverLabelAbove(bool above) { m_labelAbove = above; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void showHoverLabel();

    QString m_symbol;
    QString m_label;
    DeskHoverLabel *m_hoverLabel;
    bool m_active = false;
    bool m_onDark = false;
    bool m_hovered = false;
    bool m_labelAbove = false;
    double m_opacity = 1;
};
