#pragma once

#include <QByteArray>
#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QString>

#include <optional>

class MarkdownImages;

/// The pictures shown on the paper, decoded once and kept by destination across refreshes. Each
/// is a thumbnail of at most 1440 pixels on its longer side, turned upright, and the cache holds
/// at most 32 MiB of decoded pixels (bytes per row times height), dropping the least recently
/// used first. A file that could not be decoded is not read again until its size or modification
/// time changes.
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
    void clear();

private:
    /// A local file as it stands on disk.
    struct FileStamp {
        QString path; // canonical
        qint64 size = 0;
        QDateTime modified;
        friend bool operator==(const FileStamp &, const FileStamp &) = default;
    };
    static std::optional<FileStamp> fileStamp(const QString &destination, const MarkdownImages &resolver);

    QCache<QString, QImage> m_images;
    QHash<QString, FileStamp> m_failedFiles; // by path
};
