#pragma once

#include <QStringList>
#include <QWidget>

/// A row of segments of which one is chosen, tinted with the palette's highlight. Only a writer's
/// click or arrow key reports `chosen`; selecting from code is silent.
class SettingsSegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSegmentedControl(const QString &title, QWidget *parent = nullptr);

    void setTitles(const QStringList &titles);
    QStringList titles() const { return m_titles; }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    /// Chooses a segment as a click would (keyboard and tests).
    void choose(int index);

    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF segmentRect(int index) const;

    QStringList m_titles;
    int m_selected = -1;
};
