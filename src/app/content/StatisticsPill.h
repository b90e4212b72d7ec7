#pragma once

#include "PaperKind.h"

#include <QColor>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

/// The small capsule in the corner of the desk that reads "1,234 words · 5,678 chars · 6 min
/// read". It takes the colour of the paper by day and a dark, quiet colour by night, and fades in
/// and out rather than popping.
class StatisticsPill : public QWidget {
    Q_OBJECT
public:
    struct Colors {
        QColor text;
        QColor fill;
        QColor border;

        bool operator==(const Colors &) const = default;
    };

    static constexpr int capsuleHeight = 34;
    static constexpr int horizontalPadding = 12;

    static Colors colors(bool nightMode, PaperKind paper);

    explicit StatisticsPill(QWidget *parent = nullptr);

    QString summary() const { return m_summary; }
    void setSummary(const QString &summary);
    void setPaper(bool nightMode, PaperKind paper);
    Colors currentColors() const { return m_colors; }

    /// Whether the pill is meant to be seen; it may still be fading out.
    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_summary;
    Colors m_colors;
    bool m_shown = true;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
};
