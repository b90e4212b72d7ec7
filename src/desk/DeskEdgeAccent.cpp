/*
 * Places and paints one of three small objects just left of the paper. `bounds` gives each object
 * a fixed-size box 18 points left of the paper and 150 below the window's top. It is empty when
 * the accent is not an edge object or the gutter is too narrow. `draw` paints into that box with
 * the object's own routine. At night it paints onto an offscreen layer first and darkens that
 * layer's pixels before compositing it.
 */
#include "DeskEdgeAccent.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

QRectF DeskEdgeAccent::bounds(DeskAccent accent, const QRectF &window, double paperWidth)
{
    QSizeF size;
    switch (accent) {
    case DeskAccent::sprig:
        size = {70, 150};
        break;
    case DeskAccent::paperclip:
        size = {22, 64};
        break;
    case DeskAccent::envelope:
        size = {120, 78};
        break;
    default:
        return {};
    }
    const double paperLeft = window.center().x() - paperWidth / 2;
    const double gutter = paperLeft - window.left();
    // The gutter needs the object's width plus 24. For example, in a window 1000 wide from x 0
    // with paper 640 wide, the paper starts at 180. A sprig needs 94, so it fits, and its box
    // starts at 180 − 18 − 70 = 92.
    if (gutter < size.width() + 24)
        return {};
    return {paperLeft - 18 - size.width(), window.top() + 150, size.width(), size.height()};
}

void DeskEdgeAccent::draw(
    QPainter &painter, DeskAccent accent, const QRectF &window, double paperWidth, bool nightMode)
{
    const QRectF box = bounds(accent, window, paperWidth);
    // No box means nothing is drawn.
    if (box.isEmpty())
        return;
    const auto drawObject = [&](QPainter &on) {
        on.setRenderHint(QPainter::Antialiasing);
        if (accent == DeskAccent::sprig)
            drawSprig(on, box);
        else if (accent == DeskAccent::paperclip)
            drawPaperclip(on, box);
        else
            drawEnvelope(on, box);
    };
    if (!nightMode) {
        // `drawObject` changes render hints, pens and brushes, so the caller's state is saved
        // around it.
        painter.save();
        drawObject(painter);
        painter.restore();
        return;
    }
    // By night the object is dimmed by a brightness of −0.14 as the desk is: drawn on a layer of
    // its own first, so that the desk around it stays as it was.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // An 8-point margin around the box makes room for antialiased edges and offset shadows.
    const QRect area = box.adjusted(-8, -8, 8, 8).toAlignedRect();
    // The layer is sized in device pixels, and its ratio lets drawing on it use points.
    QImage layer((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    QPainter on(&layer);
    // Shifts window coordinates so that the area's top-left corner lands at the layer's origin.
    on.translate(-area.topLeft());
    drawObject(on);
    on.end();
    for (int y = 0; y < layer.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(layer.scanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            // The pixels are premultiplied, so taking 0.14 × alpha from each channel dims the
            // colour by 0.14 of full brightness. Fully transparent pixels are left untouched, and
            // no channel can exceed alpha. For example, alpha 255 loses 36 per channel and alpha
            // 128 loses 18.
            const int less = int(std::lround(nightDimming * alpha));
            line[x] = qRgba(std::max(qRed(line[x]) - less, 0), std::max(qGreen(line[x]) - less, 0),
                std::max(qBlue(line[x]) - less, 0), alpha);
        }
    }
    // The layer's device pixel ratio makes it cover `area` exactly in points.
    painter.drawImage(area.topLeft(), layer);
}

void DeskEdgeAccent::drawSprig(QPainter &painter, const QRectF &box)
{
    const QColor stem(92, 104, 78);
    const QColor leaf(120, 138, 100);
    QPainterPath path;
    // The stem curves from a little right of centre at the bottom to a little left of it at the
    // top.
    path.moveTo(box.center().x() + 6, box.bottom());
    path.cubicTo(box.center().x() - 10, box.bottom() - 50, box.center().x() + 12, box.top() + 50,
        box.center().x() - 4, box.top());
    painter.setPen(QPen(stem, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    // Eight leaves at ninths of the stem's length, even ones on the left. Higher up they lean
    // further out (50° to 70°), are shorter (20 − 6t long) and are darker.
    for (int i = 1; i < 9; ++i) {
        const double t = i / 9.0;
        const QPointF at = path.pointAtPercent(t);
        const bool left = i % 2 == 0;
        painter.save();
        painter.translate(at);
        painter.rotate(left ? -50 - 20 * t : 50 + 20 * t);
        QPainterPath blade;
        blade.moveTo(0, 0);
        blade.quadTo(5, -10, 0, -20 + 6 * t);
        blade.quadTo(-5, -10, 0, 0);
        painter.setBrush(leaf.darker(100 + i * 4));
        painter.drawPath(blade);
        painter.restore();
    }
}

void DeskEdgeAccent::drawPaperclip(QPainter &painter, const QRectF &box)
{
    QPainterPath clip;
    const double w = box.width();
    const QPointF o = box.topLeft();
    clip.moveTo(o + QPointF(w * 0.7, box.height() * 0.25));
    clip.lineTo(o + QPointF(w * 0.7, box.height() - w * 0.3));
    // The lower arc makes the clip's bottom turn and the one below its top turn. Both are sized
    // from the width, so the clip's loops keep their shape whatever the box's height.
    clip.arcTo(QRectF(o + QPointF(w * 0.1, box.height() - w * 0.9), QSizeF(w * 0.6, w * 0.6)), 0, -180);
    clip.lineTo(o + QPointF(w * 0.1, w * 0.5));
    clip.arcTo(QRectF(o + QPointF(w * 0.1, 0), QSizeF(w * 0.8, w * 0.8)), 180, -180);
    clip.lineTo(o + QPointF(w * 0.9, box.height() - w * 0.45));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(40, 30, 20, 90), 2.6, Qt::SolidLine, Qt::RoundCap));
    // A translucent dark copy, offset down and right, is drawn first as a shadow.
    painter.drawPath(clip.translated(1.2, 1.6));
    // The gradient across the box's width puts a bright line down the middle of the wire.
    QLinearGradient brass(box.topLeft(), box.topRight());
    brass.setColorAt(0, QColor(150, 118, 62));
    brass.setColorAt(0.5, QColor(222, 190, 120));
    brass.setColorAt(1, QColor(140, 108, 56));
    painter.setPen(QPen(QBrush(brass), 1.9, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(clip);
}

void DeskEdgeAccent::drawEnvelope(QPainter &painter, const QRectF &box)
{
    painter.save();
    painter.translate(box.center());
    // The envelope is tilted 7° about its centre. save and restore keep the turn local.
    painter.rotate(-7);
    const QRectF body(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 70));
    // The shadow is the same rounded body, offset by (2, 3) under the paper.
    painter.drawRoundedRect(body.translated(2, 3), 2, 2);
    painter.setBrush(QColor(214, 204, 178));
    painter.drawRoundedRect(body, 2, 2);
    QPainterPath flap;
    flap.moveTo(body.topLeft());
    // The flap's V reaches 6 points below the envelope's centre.
    flap.lineTo(body.center() + QPointF(0, 6));
    flap.lineTo(body.topRight());
    painter.setPen(QPen(QColor(160, 148, 120), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(flap);
    // A stamp in the corner.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 80, 62));
    painter.drawRect(QRectF(body.right() - 22, body.top() + 8, 14, 17));
    painter.restore();
}
