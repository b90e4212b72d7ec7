#pragma once

#include "DeskAccent.h"
#include "DeskFinish.h"
#include "DeskSceneLayout.h"

#include <QWidget>

/// The desk behind the paper in letter mode, filling the window: the finish's colour and
/// material, its light, a glow in the middle, for the leather finish the grain and a vignette,
/// and the accent (paired lamps with their light pools and shadows, or an object at the paper's
/// edge). In focus mode the desk is plain charcoal whatever the finish and accent.
class DeskBackdrop : public QWidget {
    Q_OBJECT

public:
    struct Look {
        DeskFinish finish = DeskFinish::charcoal;
        DeskAccent accent = DeskAccent::none;
        double paperWidth = 640;
        bool focusMode = false;
        bool nightMode = false;
        double lampWarmth = 0.5;
        double lampIntensity = 0.7;

        friend bool operator==(const Look &, const Look &) = default;
    };

    explicit DeskBackdrop(QWidget *parent = nullptr);

    const Look &look() const { return m_look; }
    void setLook(const Look &look);

    /// Paints the desk of `look` over `bounds`.
    static void paint(QPainter &painter, const QRectF &bounds, const Look &look);
    /// Where the lamps of `look` stand on a desk `bounds` large, the paper centred in it and
    /// running from its top; not visible without lamps, in focus mode or without room for them.
    static DeskSceneLayout scene(const QRectF &bounds, const Look &look);
    /// The finish's base colour (charcoal in focus mode).
    static QColor baseColor(DeskFinish finish, bool focusMode);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
};
