#include "PaperSurface.h"

#include "DeskPalette.h"
#include "MarginGarden.h"
#include "PaperEmbossingMark.h"
#include "PaperTextureLayer.h"

#include <QLinearGradient>
#include <QPainter>

QColor PaperSurface::color(PaperKind kind, bool dark)
{
    return QColor(QRgb(dark ? DeskPalette::nightPaperColor(kind) : DeskPalette::paperColor(kind)));
}

void PaperSurface::paint(QPainter &painter, const QRectF &area, const QPointF &scroll, double paperWidth,
    const WritingPreferences &preferences, bool dark)
{
    painter.save();
    painter.fillRect(area, color(preferences.paper, dark));

    // Light from the upper left: a touch brighter on the left of the sheet.
    QLinearGradient soft(0, 0, paperWidth, 0);
    soft.setColorAt(0, QColor(255, 255, 255, dark ? 4 : 16));
    soft.setColorAt(0.5, QColor(255, 255, 255, 0));
    soft.setColorAt(1, QColor(0, 0, 0, dark ? 10 : 8));
    painter.fillRect(area, soft);

    PaperTextureLayer::paint(painter, area, -scroll, preferences, dark);

    painter.translate(-scroll);
    const QRectF visible = area.translated(scroll);
    const QRectF mark = PaperEmbossingMark::placement(paperWidth);
    if (visible.intersects(mark.adjusted(-2, -2, 2, 2)))
        PaperEmbossingMark::paint(
            painter, mark, preferences.paperEmbossing, preferences.embossingDepth, dark);
    if (preferences.garden)
        MarginGarden::paint(painter, visible, paperWidth, dark);
    painter.translate(scroll);

    for (const bool left : {true, false}) {
        const double edge = left ? 0 : paperWidth;
        const double inner = left ? 18 : paperWidth - 18;
        QLinearGradient side(edge, 0, inner, 0);
        side.setColorAt(0, QColor(0, 0, 0, dark ? 40 : 22));
        side.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(
            QRectF(std::min(edge, inner), area.top(), 18, area.height()).intersected(area), side);
    }
    painter.restore();
}
