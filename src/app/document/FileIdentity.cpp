/*
 * Reads a file's identity with stat, which follows symbolic links, and searches one folder's
 * entries for a file with the same identity.
 */
#include "document/FileIdentity.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

FileIdentity FileIdentity::of(const QString &path)
{
    FileIdentity identity;
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return identity;
    identity.m_size = qint64(info.st_size);
    // Nanoseconds since the epoch, so two writes within one second still differ.
    identity.m_modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    identity.m_device = quint64(info.st_dev);
    identity.m_inode = quint64(info.st_ino);
    return identity;
}

QString FileIdentity::findIn(const QString &folder) const
{
    // The time and size guard against a new file given the inode number of a deleted one.
    if (!exists())
        return {};
    const QDir dir(folder);
    // Only the folder's own entries, hidden ones included; the first match is returned.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString candidate = dir.absoluteFilePath(name);
        if (of(candidate) == *this)
            return candidate;
    }
    return {};
}
