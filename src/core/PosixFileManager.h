// The file manager of the letter library on a POSIX file system.
#pragma once

#include "FileManager.h"

/// FileManager over the system calls. Moves use renameat2 with RENAME_NOREPLACE, so that a
/// move never replaces what another writer put at the destination; reads and copies open
/// files with O_NOFOLLOW and O_NONBLOCK, so that a link cannot redirect them and a FIFO cannot
/// hang them; atomic writes go through a temporary file in the same folder.
class PosixFileManager : public FileManager {
public:
    std::optional<FileAttributes> attributesOfItem(const QString &path) const override;
    std::optional<FileAttributes> attributesFollowingLinks(const QString &path) const override;
    QStringList contentsOfDirectory(const QString &path, bool followLink = true) const override;
    void createDirectory(const QString &path, bool withIntermediates) override;
    QByteArray readRegularFile(const QString &path, std::int64_t maxSize) const override;
    void writeAtomically(const QString &path, const QByteArray &bytes) override;
    void writeNewFile(const QString &path, const QByteArray &bytes) override;
    void moveItem(const QString &from, const QString &to) override;
    void removeFile(const QString &path) override;
    void removeEmptyDirectory(const QString &path) override;
    void copyRegularFile(const QString &from, const QString &to) override;
    bool contentsEqual(const QString &first, const QString &second) const override;
    QString resolvingSymbolicLinks(const QString &path) const override;
};
