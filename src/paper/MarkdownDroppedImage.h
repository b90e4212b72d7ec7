#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// A picture pasted or dropped onto the paper, ready to be stored beside the document or embedded
/// in it: its bytes (PNG when they had to be converted), a file-name-safe name without extension,
/// the alternative text for the Markdown, and the file it came from, if any.
struct MarkdownDroppedImage {
    QString suggestedName;
    QString altText;
    QByteArray data;
    QString fileExtension; // "png", "jpg", "gif" or "webp"
    QString mimeType;
    std::optional<QString> originalPath;
    /// The bytes are not the original file's (a TIFF or HEIC made PNG): the file itself cannot be
    /// linked, since neither the paper nor the preview shows it.
    bool converted = false;

    friend bool operator==(const MarkdownDroppedImage &, const MarkdownDroppedImage &) = default;
};
