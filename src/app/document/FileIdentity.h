#pragma once

#include <QString>
#include <QtGlobal>

/// What tells a file on disk from another file and from its own earlier versions: its size,
/// modification time, device and inode. A rename keeps all four; a write changes the time.
class FileIdentity {
public:
    /// The identity of the file at `path`; a missing file has none (`exists()` is false).
    static FileIdentity of(const QString &path);

    bool exists() const { return m_size >= 0; }
    /// The path of a file in `folder` with this identity, or an empty string.
    QString findIn(const QString &folder) const;

    bool operator==(const FileIdentity &) const = default;

private:
    qint64 m_size = -1;
    qint64 m_modified = 0;
    quint64 m_device = 0;
    quint64 m_inode = 0;
};
