/*
 * Builds small control symbols by name as vector paths in a 20 × 20 box, each returned as a pair:
 * one path meant for stroking (lines and outlines) and one for filling (letters, the moon, slider
 * knobs). Letters come from a serif font centred on the box; everything else is plotted point by
 * point. A name that matches no branch yields both paths empty.
 */
#include "DeskSymbols.h"

#include <QFont>
#include <QLineF>

namespace {

// Lays the text at the origin in a 15-pixel serif, then moves it so its bounding box's centre
// lands on (10, 10); a box centred at (5, −5) is shifted by (5, 15).
QPainterPath letter(const QString &text, bool bold, bool italic)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(15);
    font.setBold(bold);
    font.setItalic(italic);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    return path.translated(QPointF(10, 10) - bounds.center());
}

} // namespace

DeskSymbols::Symbol DeskSymbols::symbol(const QString &name)
{
    // Both paths start empty, and the fall-through for an unknown name returns them unchanged.
    Symbol s;
    if (name == QLatin1String("bold")) {
        s.fill = letter(QStringLiteral("B"), true, false);
    } else if (name == QLatin1String("italic")) {
        s.fill = letter(QStringLiteral("I"), false, true);
    } else if (name == QLatin1String("strikethrough")) {
        s.fill = letter(QStringLiteral("S"), false, false);
        // The strike line runs from x 4 to 16 at y 10.5, just below the letter's centre at 10.
        s.stroke.moveTo(4, 10.5);
        s.stroke.lineTo(16, 10.5);
    } else if (name == QLatin1String("chevron.left.forwardslash.chevron.right")) {
        // Two chevrons span x 2.5–6.5 and 13.5–17.5, and the slash from (11.5, 4.5) to (8.5, 15.5)
        // sits between them.
        s.stroke.moveTo(6.5, 6);
        s.stroke.lineTo(2.5, 10);
        s.stroke.lineTo(6.5, 14);
        s.stroke.moveTo(13.5, 6);
        s.stroke.lineTo(17.5, 10);
        s.stroke.lineTo(13.5, 14);
        s.stroke.moveTo(11.5, 4.5);
        s.stroke.lineTo(8.5, 15.5);
    } else if (name == QLatin1String("plus")) {
        s.stroke.moveTo(10, 4);
        s.stroke.lineTo(10, 16);
        s.stroke.moveTo(4, 10);
        s.stroke.lineTo(16, 10);
    } else if (name == QLatin1String("tablecells")) {
        // A rounded frame from (3, 4) to (17, 16), cut into cells by two horizontal rules and one
        // vertical rule at x 10.
        s.stroke.addRoundedRect(QRectF(3, 4, 14, 12), 2, 2);
        s.stroke.moveTo(3, 8.5);
        s.stroke.lineTo(17, 8.5);
        s.stroke.moveTo(3, 12.2);
        s.stroke.lineTo(17, 12.2);
        s.stroke.moveTo(10, 4);
        s.stroke.lineTo(10, 16);
    } else if (name == QLatin1String("underline")) {
        // The letter is raised by 1.5 to clear the rule at y 17.
        s.fill = letter(QStringLiteral("U"), false, false).translated(0, -1.5);
        s.stroke.moveTo(5, 17);
        s.stroke.lineTo(15, 17);
    } else if (name == QLatin1String("speaker.wave.2") || name == QLatin1String("speaker.slash")) {
        // The closed speaker body is shared by both speaker names; only what follows it differs.
        s.stroke.moveTo(3, 8);
        s.stroke.lineTo(6, 8);
        s.stroke.lineTo(10, 4.5);
        s.stroke.lineTo(10, 15.5);
        s.stroke.lineTo(6, 12);
        s.stroke.lineTo(3, 12);
        s.stroke.closeSubpath();
        if (name == QLatin1String("speaker.slash")) {
            s.stroke.moveTo(3, 3);
            s.stroke.lineTo(17, 17);
        } else {
            // Each arc is centred on (10, 10) and sweeps −90° from 45°, so it runs down the right
            // side from upper right to lower right, facing away from the body; arcMoveTo starts a
            // new subpath so no line joins it to the body.
            for (const double radius : {3.5, 6.5}) {
                const QRectF circle(10 - radius, 10 - radius, 2 * radius, 2 * radius);
                s.stroke.arcMoveTo(circle, 45);
                s.stroke.arcTo(circle, 45, -90);
            }
        }
    } else if (name == QLatin1String("arrow.up.left.and.arrow.down.right")) {
        // Outward: the paper grows to the whole desk.
        s.stroke.moveTo(4, 4);
        s.stroke.lineTo(16, 16);
        // Each arrowhead is an L with 5-point arms around the corner the diagonal ends in.
        s.stroke.moveTo(4, 9);
        s.stroke.lineTo(4, 4);
        s.stroke.lineTo(9, 4);
        s.stroke.moveTo(11, 16);
        s.stroke.lineTo(16, 16);
        s.stroke.lineTo(16, 11);
    } else if (name == QLatin1String("arrow.down.right.and.arrow.up.left")) {
        // Two short diagonals run in from opposite corners; their heads sit at the inner ends
        // (8.5, 8.5) and (11.5, 11.5), so the arrows point toward the middle.
        s.stroke.moveTo(3, 3);
        s.stroke.lineTo(8.5, 8.5);
        s.stroke.moveTo(8.5, 4);
        s.stroke.lineTo(8.5, 8.5);
        s.stroke.lineTo(4, 8.5);
        s.stroke.moveTo(17, 17);
        s.stroke.lineTo(11.5, 11.5);
        s.stroke.moveTo(11.5, 16);
        s.stroke.lineTo(11.5, 11.5);
        s.stroke.lineTo(16, 11.5);
    } else if (name == QLatin1String("moon")) {
        QPainterPath disc;
        disc.addEllipse(QPointF(10, 10), 6.5, 6.5);
        QPainterPath bite;
        bite.addEllipse(QPointF(13.8, 6.8), 5.6, 5.6);
        // The offset disc bites out a crescent, which is filled rather than stroked.
        s.fill = disc.subtracted(bite);
    } else if (name == QLatin1String("sun.max")) {
        s.stroke.addEllipse(QPointF(10, 10), 3.2, 3.2);
        for (int i = 0; i < 8; ++i) {
            // fromPolar with length 1 gives a unit direction, so pointAt measures distance from
            // the centre: for i = 0 the ray runs from (15.6, 10) to (17.8, 10), clear of the ring
            // of radius 3.2.
            const QLineF ray = QLineF::fromPolar(1, i * 45.0).translated(10, 10);
            s.stroke.moveTo(QLineF(QPointF(10, 10), ray.p2()).pointAt(5.6));
            s.stroke.lineTo(QLineF(QPointF(10, 10), ray.p2()).pointAt(7.8));
        }
    } else if (name == QLatin1String("square.and.arrow.up")) {
        // The tray is open at the top between x 7 and 13, where the arrow's shaft rises from y 12
        // to its head at 2.5.
        s.stroke.moveTo(7, 8);
        s.stroke.lineTo(4.5, 8);
        s.stroke.lineTo(4.5, 17);
        s.stroke.lineTo(15.5, 17);
        s.stroke.lineTo(15.5, 8);
        s.stroke.lineTo(13, 8);
        s.stroke.moveTo(10, 2.5);
        s.stroke.lineTo(10, 12);
        s.stroke.moveTo(7, 5.5);
        s.stroke.lineTo(10, 2.5);
        s.stroke.lineTo(13, 5.5);
    } else if (name == QLatin1String("slider.horizontal.3")) {
        // Three tracks at y 5, 10 and 15 are stroked, and their knobs, at x 13, 7 and 11 with
        // radius 2, go into the fill path.
        for (const auto &[y, knob] : {std::pair {5.0, 13.0}, {10.0, 7.0}, {15.0, 11.0}}) {
            s.stroke.moveTo(3, y);
            s.stroke.lineTo(17, y);
            s.fill.addEllipse(QPointF(knob, y), 2, 2);
        }
    }
    return s;
}
