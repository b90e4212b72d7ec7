/*
 * Builds a vector outline for one of three embossing motifs inside a box and paints it twice with
 * no fill, once shifted up-left in a light pen and once shifted down-right in a dark pen, so the
 * shape reads as pressed into the sheet. `motif` is pure geometry scaled from the box's shorter
 * half-side, `paint` only chooses pen alphas from the depth and the night flag, and `placement`
 * gives a fixed 62-point square near the sheet's right edge.
 */
#include "PaperEmbossingMark.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

QPainterPath motif(PaperEmbossing style, const QRectF &box)
{
    QPainterPath path;
    const QPointF c = box.center();
    // Half the shorter side, so every motif fits a centred circle even in a box that isn't square;
    // the 62 × 62 placement box gives r = 31.
    const double r = std::min(box.width(), box.height()) / 2;
    switch (style) {
    case PaperEmbossing::botanical: {
        // A stem with leaves in pairs.
        path.moveTo(c.x(), box.bottom());
        path.cubicTo(c.x() - r * 0.2, c.y() + r * 0.3, c.x() + r * 0.2, c.y() - r * 0.3, c.x(), box.top());
        for (int i = 0; i < 3; ++i) {
            // Leaf pairs climb in steps of half the radius and shrink as they go: with r = 31,
            // pair 0 sits 13.95 above the bottom with size 13.02, and pair 2 sits 44.95 up with
            // size 8.06.
            const double y = box.bottom() - r * (0.45 + 0.5 * i);
            const double size = r * (0.42 - 0.08 * i);
            for (const int side : {-1, 1}) {
                path.moveTo(c.x(), y);
                // Each leaf is two quadratic arcs, out to the tip and back to the stem, mirrored
                // by `side` so both leaves of a pair start at the same stem point.
                path.quadTo(c.x() + side * size, y - size * 0.9, c.x() + side * size * 1.2, y - size * 0.2);
                path.quadTo(c.x() + side * size * 0.5, y + size * 0.1, c.x(), y);
            }
        }
        break;
    }
    case PaperEmbossing::monogram: {
        // The two concentric rings, the inner one at 84% of the radius, form the border; the glyph
        // is centred by its own bounding box because a text path is laid out from its baseline,
        // not its centre.
        path.addEllipse(c, r, r);
        path.addEllipse(c, r * 0.84, r * 0.84);
        QFont font(QStringLiteral("Gelasio"));
        font.setPixelSize(int(r * 1.1));
        font.setItalic(true);
        QPainterPath letter;
        letter.addText(0, 0, font, QStringLiteral("W"));
        const QRectF bounds = letter.boundingRect();
        path.addPath(letter.translated(c - bounds.center()));
        break;
    }
    case PaperEmbossing::sunburst: {
        path.addEllipse(c, r * 0.28, r * 0.28);
        for (int i = 0; i < 16; ++i) {
            // Sixteen rays π/8 apart; odd rays stop at 0.72 r and even ones at 0.98 r, so long and
            // short alternate, and all start at 0.38 r, leaving a gap around the 0.28 r disc.
            const double angle = i * std::numbers::pi / 8;
            const double inner = r * 0.38;
            const double outer = r * (i % 2 ? 0.72 : 0.98);
            path.moveTo(c + QPointF(std::cos(angle), std::sin(angle)) * inner);
            path.lineTo(c + QPointF(std::cos(angle), std::sin(angle)) * outer);
        }
        break;
    }
    case PaperEmbossing::none:
        break;
    }
    return path;
}

} // namespace

void PaperEmbossingMark::paint(
    QPainter &painter, const QRectF &box, PaperEmbossing style, double depth, bool night)
{
    if (style == PaperEmbossing::none || depth <= 0)
        return;
    const QPainterPath path = motif(style, box);
    // Depths above 1 are capped so the alphas stay within range; zero and negative depths have
    // already returned. At full depth the highlight is 0.55 by day but only 0.05 by night, and the
    // shadow slightly stronger by night.
    const double d = std::clamp(depth, 0.0, 1.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // Light from the top left: the raised edge catches it, the far edge falls in shadow.
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, float((night ? 0.05 : 0.55) * d)), 1.1));
    // The two strokes sit 1.2 points apart on the diagonal; save and restore keep the pen, brush
    // and antialiasing hint from reaching the caller.
    painter.drawPath(path.translated(-0.6, -0.6));
    painter.setPen(QPen(QColor::fromRgbF(0.25f, 0.22f, 0.15f, float((night ? 0.3 : 0.22) * d)), 1.0));
    painter.drawPath(path.translated(0.6, 0.6));
    painter.restore();
}

QRectF PaperEmbossingMark::placement(double paperWidth)
{
    // The box's right edge lands 42 points inside the sheet's right edge, 26 points below its top.
    return {paperWidth - 104, 26, 62, 62};
}
