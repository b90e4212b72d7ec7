// Relocating a letter library: copy, prove the copy, prove the new folder writable.
#pragma once

#include "FileManager.h"
#include "PageRepository.h"

#include <QList>
#include <QString>

#include <memory>
#include <set>
#include <utility>

/// Moves a letter library to a new folder by copying it, proving the copy identical to the
/// source and the new folder writable with the same atomic replace that saving uses, and then
/// handing back a repository rooted there. The source is only ever read; a relocation completes
/// with every check passed or throws, and never merges into or overwrites another folder.
/// Paths are absolute file-system paths; a relative one is not a place a library can be.
class LibraryLocation {
public:
    LibraryLocation() = delete;

    /// Throws LibraryLocationError (invalidLibrary) unless the root, its "Letters" and its
    /// "Recently Deleted" are folders (links to folders count).
    static void validateExistingLibrary(const QString &root, const FileManager &fileManager);

    /// Copies the library at `source` into `destination`, which must be missing (its parent
    /// existing) or an empty folder. Links and special files anywhere in the source stop the
    /// relocation before anything is written.
    static PageRepository copyLibrary(const QString &source, const QString &destination,
        std::shared_ptr<FileManager> fileManager = PageRepository::defaultFileManager());

private:
    struct Entry {
        QString path; // relative to the library root, "/" between components
        bool isDirectory = false;

        friend bool operator==(const Entry &, const Entry &) = default;
    };
    using Identity = std::pair<std::uint64_t, std::uint64_t>; // device, inode

    static QString canonicalPath(const QString &path, const FileManager &fileManager);
    static QList<Entry> sortedEntries(
        const QString &root, const FileManager &fileManager, std::set<Identity> *folders = nullptr);
    static void visit(const QString &root, const QString &relativePath, const FileManager &fileManager,
        QList<Entry> &entries, std::set<Identity> *folders);
    static bool overlaps(const QString &source, const QString &destination,
        const std::set<Identity> &sourceFolders, const FileManager &fileManager);
    static void copyTree(const QString &from, const QString &to, FileManager &fileManager);
    static void verifyWritable(const QString &folder, FileManager &fileManager);
};
