#pragma once

#include "MechanismStyle.h"

#include <QRectF>

class QPainter;
class QPainterPath;

/// The capsule's housing in a machine style: a rounded body filled with the material's colour
/// stops, the material's surface (brushed, wood, ceramic, matte, mineral, frosted, enamel or
/// hammered), the trim, and the style's own details — ribs, screw heads, marks, a flower.
class StyledCapsuleHousing {
public:
    static void paint(QPainter &painter, const QRectF &rect, MechanismStyle style, bool lampOn);

private:
    static void paintTexture(
        QPainter &painter, const QRectF &rect, const QPainterPath &body, MechanismTexture texture);
    static void paintDetails(QPainter &painter, const QRectF &rect, MechanismStyle style, quint32 trim);
};
