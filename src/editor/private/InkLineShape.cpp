#include "InkLineShape.h"

#include <algorithm>
#include <cmath>

InkLineShape InkLineShape::of(const QTextLine &line, Qt::LayoutDirection direction)
{
    InkLineShape shape;
    shape.start = line.textStart();
    shape.length = line.textLength();
    shape.position = line.position();
    shape.width = line.naturalTextWidth();
    shape.height = line.height();
    shape.direction = direction;
    const int end = shape.start + shape.length;
    // A left-to-right line that starts at its left edge has its letters from there on. Any other
    // (right to left, aligned, or opening with a right-to-left run) is bounded by its outermost
    // caret positions, which only all of them tell. Trailing spaces may reach past the natural
    // width, where the caret still goes.
    qreal left = line.cursorToX(shape.start) - line.x();
    qreal right = line.cursorToX(end) - line.x();
    if (left != 0 || direction == Qt::RightToLeft) {
        for (int at = shape.start; at <= end; ++at) {
            const qreal x = line.cursorToX(at) - line.x();
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    shape.left = std::min(left, right);
    shape.right = std::max(right, shape.left + shape.width);
    return shape;
}

QSizeF InkLineShape::inkMargins(qreal lineHeight)
{
    return QSizeF(std::ceil(lineHeight * 0.5) + 2, std::ceil(lineHeight * 0.25) + 2);
}

bool InkLineShape::drawnAs(const InkLineShape &other) const
{
    return length == other.length && position == other.position && width == other.width
        && height == other.height && left == other.left && right == other.right
        && direction == other.direction;
}
