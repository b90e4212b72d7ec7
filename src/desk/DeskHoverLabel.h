#pragma once

#include <QWidget>

/// The small Courier label that names a desk control while the pointer is over it, in a pill
/// that reads on the paper (`onDark` false) or on the dark desk.
class DeskHoverLabel : public QWidget {
    Q_OBJECT

public:
    explicit DeskHoverLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setOnDark(bool onDark);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    QString m_text;
    bool m_onDark = false;
};
