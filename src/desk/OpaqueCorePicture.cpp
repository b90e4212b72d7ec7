#include "OpaqueCorePicture.h"

#include <QPainter>

#include <vector>

namespace {

// Below this many pixels the second draw costs more than the copy saves.
constexpr int minimumCore = 256;

} // namespace

QRect OpaqueCorePicture::largestOpaqueRect(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = argb.width();
    // For each column the run of opaque pixels ending at the current row; the largest rectangle
    // under that histogram, row by row, is the largest opaque rectangle.
    std::vector<int> heights(size_t(width) + 1, 0);
    std::vector<int> stack;
    QRect best;
    for (int row = 0; row < argb.height(); ++row) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(row));
        for (int x = 0; x < width; ++x)
            heights[size_t(x)] = qAlpha(line[x]) == 255 ? heights[size_t(x)] + 1 : 0;
        stack.clear();
        for (int x = 0; x <= width; ++x) {
            while (!stack.empty() && heights[size_t(stack.back())] >= heights[size_t(x)]) {
                const int height = heights[size_t(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                if (qint64(height) * (x - left) > qint64(best.width()) * best.height())
                    best = QRect(left, row - height + 1, x - left, height);
            }
            stack.push_back(x);
        }
    }
    return best;
}

OpaqueCorePicture::OpaqueCorePicture(const QImage &picture)
    : m_image(picture)
{
    const QRect core = largestOpaqueRect(picture);
    if (core.width() * core.height() < minimumCore)
        return;
    m_core = core;
    m_opaque = picture.copy(core).convertToFormat(QImage::Format_RGB32);
    const QRect all = picture.rect();
    const QRect parts[4] = {
        QRect(0, 0, all.width(), core.top()),
        QRect(0, core.bottom() + 1, all.width(), all.height() - core.bottom() - 1),
        QRect(0, core.top(), core.left(), core.height()),
        QRect(core.right() + 1, core.top(), all.width() - core.right() - 1, core.height()),
    };
    for (int i = 0; i < 4; ++i) {
        if (!parts[i].isEmpty())
            m_parts[i] = {picture.copy(parts[i]), parts[i].topLeft()};
    }
}

void OpaqueCorePicture::draw(QPainter &painter, const QPointF &topLeft) const
{
    // The pieces land on whole pixels of the picture only without scaling: otherwise one draw.
    const double ratio = m_image.devicePixelRatio();
    if (m_core.isEmpty() || ratio != 1 || painter.deviceTransform().type() > QTransform::TxTranslate
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1) {
        painter.drawImage(topLeft, m_image);
        return;
    }
    // Qt rounds an unscaled picture's corner to the nearest pixel; each piece lies a whole
    // number of pixels from it, so rounding the corner once places every piece as the whole.
    const QPointF device = painter.deviceTransform().map(topLeft);
    const QPointF snapped = QPointF(qRound(device.x()), qRound(device.y())) - (device - topLeft);
    // The stage paints a region one rectangle at a time, most of which miss most pieces.
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    const auto drawn = [&](const QPointF &at, const QImage &image) {
        if (image.isNull())
            return;
        if (!clip.isNull() && !clip.intersects(QRectF(at, image.size())))
            return;
        painter.drawImage(at, image);
    };
    drawn(snapped + QPointF(m_core.topLeft()), m_opaque);
    for (const Part &part : m_parts)
        drawn(snapped + QPointF(part.offset), part.image);
}
