#pragma once

#include "DeskAccent.h"

#include <QRectF>

class QPainter;

/// A small object on the desk just left of the paper: a botanical sprig, a brass paperclip or an
/// envelope. `nightMode` darkens it by a brightness of −`nightDimming`, as the desk is darkened.
class DeskEdgeAccent {
public:
    static constexpr double nightDimming = 0.14;

    /// The object's box beside a paper of `paperWidth` centred in `window`; empty for accents
    /// that are not edge objects.
    static QRectF bounds(DeskAccent accent, const QRectF &window, double paperWidth);
    static void draw(
        QPainter &painter, DeskAccent accent, const QRectF &window, double paperWidth, bool nightMode);

private:
    static void drawSprig(QPainter &painter, const QRectF &box);
    static void drawPaperclip(QPainter &painter, const QRectF &box);
    static void drawEnvelope(QPainter &painter, const QRectF &box);
};
