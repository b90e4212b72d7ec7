#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>

/// A folder the user granted through "Allow Local Images…": pictures inside it may be embedded in
/// the preview and the exports even though they lie outside the document's folder. A grant lives
/// as long as the document keeps it and is never stored across launches.
///
/// The folder is resolved (symbolic links included) when the grant is made, so a link swapped in
/// later cannot widen it. `started` is false when the folder could not be resolved; such a grant
/// allows nothing.
class ScopedImageAccess {
public:
    ScopedImageAccess() = default;
    /// A new grant with a fresh identifier for `folder` (a local file URL).
    explicit ScopedImageAccess(const QUrl &folder);

    QUuid id() const { return m_id; }
    QUrl url() const { return m_url; }
    bool started() const { return m_started; }
    /// The granted folder with symbolic links resolved; empty when not started.
    QString canonicalFolder() const { return m_canonicalFolder; }

    /// Whether `canonicalPath` (already free of symbolic links, "." and "..") lies inside the
    /// granted folder.
    bool covers(const QString &canonicalPath) const;

    /// Whether `canonicalPath` lies inside `canonicalFolder`; both must be canonical.
    static bool isInside(const QString &canonicalPath, const QString &canonicalFolder);

    friend bool operator==(const ScopedImageAccess &, const ScopedImageAccess &) = default;

private:
    QUuid m_id;
    QUrl m_url;
    bool m_started = false;
    QString m_canonicalFolder;
};
