/*
 * Draws each toolbar icon in code as a lambda in a 24-unit square, which drawn() paints at four
 * pixel sizes for the normal and disabled modes in the palette's button-text colour for that
 * state. The application icon comes from a bundled resource instead, with the icon theme as
 * fallback.
 */
#include "window/ToolbarIcons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QtMath>

#include <functional>

namespace {

QIcon drawn(const std::function<void(QPainter &, const QColor &)> &draw)
{
    QIcon icon;
    // Each size scales the same 24-unit drawing, e.g. 16 px uses a factor of 16/24, about 0.67, so
    // shapes are written once in unit coordinates.
    for (const int size : {16, 24, 32, 48}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(size / 24.0, size / 24.0);
            const QPalette::ColorGroup group
                = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
            // The colour is read when the icon is built and baked into its pixmaps, so an icon
            // made before a palette change keeps the old colour.
            draw(painter, QApplication::palette().color(group, QPalette::ButtonText));
            painter.end();
            icon.addPixmap(pixmap, mode);
        }
    }
    return icon;
}

QPen pen(const QColor &color, double width = 1.8)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

QIcon ToolbarIcons::outline()
{
    return drawn([](QPainter &p, const QColor &color) {
        p.setPen(pen(color));
        // Each row is a dot at x and a line from three units to its right across to x = 20; the
        // inner rows start at 8, so they read as indented.
        const double rows[][2] = {{4, 6}, {8, 10}, {8, 14}, {4, 18}};
        for (const auto &row : rows) {
            p.drawPoint(QPointF(row[0], row[1]));
            p.drawLine(QPointF(row[0] + 3, row[1]), QPointF(20, row[1]));
        }
    });
}

QIcon ToolbarIcons::writingFont()
{
    return drawn([](QPainter &p, const QColor &color) {
        p.setPen(pen(color));
        // A capital A beside a small a.
        p.drawPolyline(QPolygonF({QPointF(3, 19), QPointF(8.5, 5), QPointF(14, 19)}));
        p.drawLine(QPointF(5.2, 14), QPointF(11.8, 14));
        p.drawEllipse(QPointF(18, 15.5), 2.8, 3.3);
        p.drawLine(QPointF(20.8, 11.5), QPointF(20.8, 19));
    });
}

QIcon ToolbarIcons::settings()
{
    return drawn([](QPainter &p, const QColor &color) {
        p.setPen(pen(color, 1.6));
        QPainterPath gear;
        const int teeth = 8;
        // Sixteen steps of π/8 alternate outer (9.5) and inner (7.2) radii, each adding two points
        // 0.18 radians either side of its angle, so every tooth and gap has a flat edge.
        for (int i = 0; i < teeth * 2; ++i) {
            const double angle = i * M_PI / teeth;
            const double radius = (i % 2 == 0) ? 9.5 : 7.2;
            const QPointF a(12 + radius * qCos(angle - 0.18), 12 + radius * qSin(angle - 0.18));
            const QPointF b(12 + radius * qCos(angle + 0.18), 12 + radius * qSin(angle + 0.18));
            if (i == 0)
                gear.moveTo(a);
            else
                gear.lineTo(a);
            gear.lineTo(b);
        }
        gear.closeSubpath();
        p.drawPath(gear);
        p.drawEllipse(QPointF(12, 12), 3, 3);
    });
}

QIcon ToolbarIcons::chevronDown()
{
    return drawn([](QPainter &p, const QColor &color) {
        p.setPen(pen(color, 2.2));
        p.drawPolyline(QPolygonF({QPointF(7, 10), QPointF(12, 15), QPointF(17, 10)}));
    });
}

QIcon ToolbarIcons::application()
{
    QIcon icon(QStringLiteral(":/icons/wendle.svg"));
    // The theme is used only when the resource yields neither listed sizes nor a 32-pixel pixmap.
    if (icon.availableSizes().isEmpty() && icon.pixmap(32).isNull())
        return QIcon::fromTheme(QStringLiteral("io.github.wendle.Wendle"));
    return icon;
}
