#pragma once

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QString>

class MarkdownImages;

/// The pictures shown on the paper, decoded once and kept by destination across refreshes. Each
/// is a thumbnail of at most 1440 pixels on its longer side, turned upright, and the cache holds
/// at most 32 MiB of decoded pixels (bytes per row times height), dropping the least recently
/// used first.
class MarkdownPaperImages {
public:
    static constexpr qsizetype costLimit = 33554432;
    static constexpr int thumbnailSide = 1440;
    /// Larger pictures are refused before decoding: a small file can declare a huge canvas.
    static constexpr qint64 pixelLimit = 100'000'000;

    MarkdownPaperImages();

    /// The picture for a destination: from the cache, or read through `resolver` (which charges
    /// its byte budget) and decoded. A null image when it cannot be read or decoded.
    QImage image(const QString &destination, MarkdownImages &resolver);
    /// Decodes `bytes` as a thumbnail within the size limits; null when they do not decode.
    static QImage thumbnail(const QByteArray &bytes);

    bool contains(const QString &destination) const { return m_images.contains(destination); }
    qsizetype totalCost() const { return m_images.totalCost(); }
    void clear() { m_images.clear(); }

private:
    QCache<QString, QImage> m_images;
};
