#pragma once

#include "ScopedImageAccess.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

/// Turns picture references of a Markdown document into bytes that can be embedded in the page,
/// whose content-security policy allows images only as data URLs.
///
/// One value lives for one render: it resolves references against the document's folder, reads
/// PNG, JPEG, GIF and WebP files within a budget of 12 MiB per render, and caches what it read.
/// Only files that, with symbolic links resolved, lie inside the document's folder or a granted
/// folder are read, so a received document cannot pull arbitrary pictures into a page that is
/// then passed on. The paper view also accepts pictures written as Base64 data URLs.
class MarkdownImages {
public:
    /// Picture bytes (decoded size) one render may embed.
    static constexpr qint64 byteBudget = 12582912;

    struct Raster {
        QByteArray data; ///< the picture file's bytes, unchanged
        QString mime; ///< "image/png", "image/jpeg", "image/gif" or "image/webp"

        /// Decodes the picture for drawing; null when the bytes do not decode.
        QImage image() const;
        /// "data:" + mime + ";base64," + the bytes in Base64.
        QByteArray dataUrl() const;

        friend bool operator==(const Raster &, const Raster &) = default;
    };

    /// `documentUrl` is the Markdown file's location (a local file URL); empty for an unsaved
    /// document, which resolves nothing local.
    explicit MarkdownImages(const QUrl &documentUrl = {}, QList<ScopedImageAccess> grants = {});

    QUrl documentUrl() const { return m_documentUrl; }
    qint64 remainingBytes() const { return m_remainingBytes; }

    /// The file a reference names relative to the document's folder; nothing for remote, "file:"
    /// and absolute references. Does not check that the file may be read.
    std::optional<QUrl> localUrl(const QString &reference) const;
    /// Reads and recognises the picture at `fileUrl` and charges its size to the budget.
    std::optional<Raster> localRaster(const QUrl &fileUrl);
    /// Recognises PNG, JPEG, GIF and WebP by their signatures.
    static std::optional<Raster> decode(const QByteArray &bytes);
    /// A local reference or a Base64 "data:image/…" URL as a picture, charged to the budget.
    std::optional<Raster> raster(const QString &reference);

private:
    bool mayRead(const QString &canonicalPath);

    QUrl m_documentUrl;
    qint64 m_remainingBytes = byteBudget;
    QHash<QUrl, Raster> m_cached;
    QList<ScopedImageAccess> m_grants;
    std::optional<QString> m_documentFolder; // canonical, resolved on first read
};
