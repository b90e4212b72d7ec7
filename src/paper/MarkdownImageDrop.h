#pragma once

#include "MarkdownDroppedImage.h"

#include <QList>
#include <QStringList>

class QMimeData;

/// Reads the pictures of a paste or a drop: picture files (PNG, JPEG, GIF and WebP as they are,
/// TIFF converted to PNG; HEIC and HEIF only where a decoder exists), or PNG or TIFF data from the
/// clipboard. A paste that also carries text stays a text paste.
///
/// Files are read only when they are regular files (after resolving links) of at most
/// `byteLimit` bytes, and a picture is decoded only when it declares at most `pixelLimit` pixels,
/// so that a device, a pipe or a crafted header cannot stall or exhaust the editor.
class MarkdownImageDrop {
public:
    static constexpr qint64 byteLimit = 50 * 1024 * 1024;
    static constexpr qint64 pixelLimit = 100'000'000;

    /// The pictures read, and what could not be read and why, one sentence per file.
    struct Result {
        QList<MarkdownDroppedImage> images;
        QStringList problems;
    };

    /// Whether `mime` offers a picture file of a supported extension, PNG data or TIFF data.
    static bool hasDroppableImage(const QMimeData *mime);
    /// The pictures in `mime`: its picture files if any can be read; otherwise, unless it holds
    /// text and `allowWhenTextPresent` is false, its PNG or TIFF data.
    static Result images(const QMimeData *mime, bool allowWhenTextPresent);
    /// One picture file, or why it cannot be used.
    static Result loadImageFile(const QString &path);

    /// The path of `filePath` inside `folderPath`, both with links resolved; none outside it.
    static std::optional<QString> relativePath(const QString &filePath, const QString &folderPath);
    /// Letters, digits, "-" and "_" of `name`, runs of white space as one "-"; "image-" and the
    /// time when nothing is left.
    static QString sanitizeSlug(const QString &name);
    /// The local time as "yyyyMMdd-HHmmss".
    static QString timestampSlug();
    /// The first picture of `bytes` as PNG; none when it does not decode or is too large.
    static std::optional<QByteArray> convertToPNG(const QByteArray &bytes);

    static bool isSupportedExtension(const QString &extension);
};
