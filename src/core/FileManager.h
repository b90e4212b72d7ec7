// The file operations of the letter library, behind an interface so that tests can inject faults.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

/// What one directory entry is, as the entry itself says (links are not followed unless asked).
struct FileAttributes {
    enum class Type { regular, directory, symbolicLink, other };

    Type type = Type::other;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool isSameItem(const FileAttributes &other) const
    {
        return device == other.device && inode == other.inode;
    }
};

/// Every file operation the letter repository and library relocation perform. Failures throw
/// FileSystemError. The real implementation is PosixFileManager; tests wrap it to fail on cue.
class FileManager {
public:
    virtual ~FileManager();

    /// The item itself (a link is reported as a link); none when nothing is there.
    virtual std::optional<FileAttributes> attributesOfItem(const QString &path) const = 0;
    /// What the path leads to after following links; none when nothing (or a dangling link) is there.
    virtual std::optional<FileAttributes> attributesFollowingLinks(const QString &path) const = 0;
    /// Names in the folder, hidden ones included, "." and ".." left out. With followLink false a
    /// folder that is itself a link is refused rather than listed.
    virtual QStringList contentsOfDirectory(const QString &path, bool followLink = true) const = 0;
    /// With intermediates, missing parents are made and an existing folder is fine; without, the
    /// parent must exist and nothing may be at the path.
    virtual void createDirectory(const QString &path, bool withIntermediates) = 0;
    /// The bytes of a regular file, never through a link, refusing anything larger than maxSize.
    virtual QByteArray readRegularFile(const QString &path, std::int64_t maxSize) const = 0;
    /// Writes a temporary file beside the entry, flushes it to disk and renames it over the entry,
    /// so that a reader sees the old bytes or the new ones, and a link at the path is replaced
    /// rather than written through.
    virtual void writeAtomically(const QString &path, const QByteArray &bytes) = 0;
    /// Creates a new regular file; fails when anything, a link included, is at the path.
    virtual void writeNewFile(const QString &path, const QByteArray &bytes) = 0;
    /// Renames, refusing (EEXIST) to replace anything at the destination.
    virtual void moveItem(const QString &from, const QString &to) = 0;
    /// Removes a file or link, never a folder.
    virtual void removeFile(const QString &path) = 0;
    virtual void removeEmptyDirectory(const QString &path) = 0;
    /// Copies a regular file to a new one: the source opened without following links, the copy
    /// created exclusively. Anything but a regular file is refused as an unsupported type.
    virtual void copyRegularFile(const QString &from, const QString &to) = 0;
    /// Whether two regular files hold the same bytes (neither followed through a link).
    virtual bool contentsEqual(const QString &first, const QString &second) const = 0;
    /// The path with every symbolic link resolved; the path must exist.
    virtual QString resolvingSymbolicLinks(const QString &path) const = 0;
};
