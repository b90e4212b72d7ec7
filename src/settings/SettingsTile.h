#pragma once

#include <QAbstractButton>

class QPainter;

/// A choice drawn as a tile: a selection mark, the name and a line of detail on a rounded plate
/// that brightens while chosen.
class SettingsTile : public QAbstractButton {
    Q_OBJECT
public:
    enum class Layout {
        /// The mark at the leading edge, the name and detail beside it (sound sets).
        markLeading,
        /// The name with the mark at the trailing end, the detail under both, smaller (desk scenes).
        markTrailing,
    };

    SettingsTile(const QString &name, const QString &detail, QWidget *parent = nullptr);
    SettingsTile(const QString &name, const QString &detail, Layout layout, QWidget *parent = nullptr);

    QString detail() const { return m_detail; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setNight(bool night);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintMarkTrailing(QPainter &painter, const QRectF &content);
    void paintMark(QPainter &painter, const QRectF &mark) const;

    QString m_detail;
    Layout m_layout = Layout::markLeading;
    bool m_selected = false;
    bool m_night = false;
};
