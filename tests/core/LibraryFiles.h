// Helpers for the letter library tests: a file manager that fails or meddles on cue, and small
// file operations on a throw-away folder.
#pragma once

#include "FileSystemError.h"
#include "PosixFileManager.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

/// The real file manager, with a hook before each mutating operation. A hook may throw to
/// inject a fault, or change the disk to play another process racing the caller.
class HookedFileManager : public PosixFileManager {
public:
    using Hook = std::function<void(const QString &path, const QString &other)>;

    Hook beforeWriteAtomically;
    Hook beforeMove;
    Hook beforeRemove;
    Hook beforeCopy;
    Hook beforeWriteNew;
    Hook beforeCompare;
    int atomicWrites = 0;

    void writeAtomically(const QString &path, const QByteArray &bytes) override
    {
        ++atomicWrites;
        if (beforeWriteAtomically)
            beforeWriteAtomically(path, {});
        PosixFileManager::writeAtomically(path, bytes);
    }
    void moveItem(const QString &from, const QString &to) override
    {
        if (beforeMove)
            beforeMove(from, to);
        PosixFileManager::moveItem(from, to);
    }
    void removeFile(const QString &path) override
    {
        if (beforeRemove)
            beforeRemove(path, {});
        PosixFileManager::removeFile(path);
    }
    void copyRegularFile(const QString &from, const QString &to) override
    {
        if (beforeCopy)
            beforeCopy(from, to);
        PosixFileManager::copyRegularFile(from, to);
    }
    bool contentsEqual(const QString &first, const QString &second) const override
    {
        if (beforeCompare)
            beforeCompare(first, second);
        return PosixFileManager::contentsEqual(first, second);
    }
    void writeNewFile(const QString &path, const QByteArray &bytes) override
    {
        if (beforeWriteNew)
            beforeWriteNew(path, {});
        PosixFileManager::writeNewFile(path, bytes);
    }
};

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw FileSystemError(EIO, QStringLiteral("write (test)"), path);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<missing>");
    return file.readAll();
}

inline bool isSymbolicLink(const QString &path)
{
    return QFileInfo(path).isSymLink();
}

/// Every item under root (links not followed) with its bytes or link target and its
/// modification time in nanoseconds, to show that nothing under it changed.
struct TreeItem {
    QByteArray content;
    long long modified = 0;
    friend bool operator==(const TreeItem &, const TreeItem &) = default;
};

inline QMap<QString, TreeItem> snapshot(const QString &root)
{
    QMap<QString, TreeItem> items;
    std::function<void(const QString &)> walk = [&](const QString &relative) {
        const QString folder = relative.isEmpty() ? root : root + u'/' + relative;
        const QStringList names
            = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            const QString path = relative.isEmpty() ? name : relative + u'/' + name;
            const QString full = root + u'/' + path;
            struct stat info;
            ::lstat(QFile::encodeName(full).constData(), &info);
            TreeItem item;
            item.modified = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
            if (S_ISLNK(info.st_mode))
                item.content = "link:" + QFile::encodeName(QFileInfo(full).symLinkTarget());
            else if (S_ISDIR(info.st_mode))
                item.content = "folder";
            else if (S_ISREG(info.st_mode))
                item.content = readFile(full);
            items.insert(path, item);
            if (S_ISDIR(info.st_mode))
                walk(path);
        }
    };
    walk(QString());
    return items;
}
