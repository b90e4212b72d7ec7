#pragma once

#include <QByteArray>
#include <QString>

/// Reading and writing a document's bytes on disk. Reading refuses what cannot be a document
/// (folders, devices, very large files) before touching it; writing replaces the file atomically,
/// so a failed save leaves the previous version intact, and keeps its permissions and owner.
class DocumentFile {
public:
    static constexpr qint64 maximumSize = qint64(50) * 1024 * 1024;

    /// Throws `DocumentError`: notFound, isDirectory, tooLarge or unreadable.
    static QByteArray read(const QString &path);
    /// Throws `DocumentError` (writeFailed) with the system's reason.
    static void write(const QString &path, const QByteArray &data);
};
