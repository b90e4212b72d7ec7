#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

class QPainter;

/// A premultiplied picture drawn as the same pixels for less: its largest fully opaque rectangle
/// is copied from an opaque copy, and only the rest is blended. Blending an opaque pixel yields
/// the pixel itself, but Qt's blend reads, weighs and writes every one, while an opaque image is
/// copied row by row. The capsule's housing and the rail's bar are mostly such pixels.
class OpaqueCorePicture {
public:
    OpaqueCorePicture() = default;
    explicit OpaqueCorePicture(const QImage &picture);

    const QImage &image() const { return m_image; }
    /// The opaque rectangle, in the picture's pixels; empty when there is none worth copying.
    QRect core() const { return m_core; }

    /// Draws the picture with its top-left corner at `topLeft`, as `drawImage` would.
    void draw(QPainter &painter, const QPointF &topLeft) const;

    /// The largest rectangle of `image`'s pixels whose alpha is full.
    static QRect largestOpaqueRect(const QImage &image);

private:
    QImage m_image;
    QRect m_core;
    // The core as an opaque image, and the blended parts around it with where each lies.
    QImage m_opaque;
    struct Part {
        QImage image;
        QPoint offset;
    };
    Part m_parts[4];
};
