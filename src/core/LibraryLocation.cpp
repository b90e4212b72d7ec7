/*
 * Relocates a library by copying its tree with its own walk and then proving the result.
 * copyLibrary canonicalises both paths and validates the source. It refuses destinations that
 * overlap the source, by path or by folder identity, or that are occupied. After copying, it
 * compares the sorted entry lists of both trees and the contents of each file. It then checks that
 * the root and both subfolders accept a new file and an atomic replace. visit and sortedEntries
 * build the comparison lists and collect the source folder identities that overlaps tests against.
 */
#include "LibraryLocation.h"

#include "FileSystemError.h"
#include "LibraryLocationError.h"

#include <QDir>
#include <QUuid>

#include <algorithm>

namespace {

using Kind = LibraryLocationError::Kind;

bool isFolderFollowingLinks(const QString &path, const FileManager &fileManager)
{
    const auto attributes = fileManager.attributesFollowingLinks(path);
    return attributes && attributes->type == FileAttributes::Type::directory;
}

QString parentPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/a" and a path with no slash both give "/", so repeated calls always end at the root.
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QStringList lowerComponents(const QString &path)
{
    // Lowercasing makes paths that differ only in case count as overlapping. Dropping empty
    // components makes "/a//b" equal "/a/b".
    return path.toLower().split(u'/', Qt::SkipEmptyParts);
}

// The item at path and every folder above it, up to the root.
QList<FileAttributes> chain(const QString &path, const FileManager &fileManager)
{
    QList<FileAttributes> identities;
    QString current = path;
    // Items that do not exist are skipped, so the list may be shorter than the number of
    // components.
    for (;;) {
        if (const auto attributes = fileManager.attributesFollowingLinks(current))
            identities.append(*attributes);
        if (current == u"/")
            break;
        current = parentPath(current);
    }
    return identities;
}

} // namespace

void LibraryLocation::validateExistingLibrary(const QString &root, const FileManager &fileManager)
{
    // Short-circuits: a relative root is refused before any file lookup.
    const bool valid = QDir::isAbsolutePath(root) && isFolderFollowingLinks(root, fileManager)
        && isFolderFollowingLinks(root + u"/Letters", fileManager)
        && isFolderFollowingLinks(root + u"/Recently Deleted", fileManager);
    if (!valid)
        throw LibraryLocationError(Kind::invalidLibrary, root);
}

QString LibraryLocation::canonicalPath(const QString &path, const FileManager &fileManager)
{
    // A relative path comes back unchanged, and copyLibrary then refuses it as a destination.
    if (!QDir::isAbsolutePath(path))
        return path;
    // The destination need not exist yet: resolve links in the part that does, then put the
    // missing components back, so that overlap tests see through links either way.
    QString existing = QDir::cleanPath(path);
    QStringList missing;
    // Example: for "/data/link/new/lib" with only "/data/link" existing, missing becomes [new,
    // lib]. If the link resolves to "/mnt/x", the result is "/mnt/x/new/lib".
    while (existing != u"/" && !fileManager.attributesFollowingLinks(existing)) {
        missing.prepend(existing.section(u'/', -1));
        existing = parentPath(existing);
    }
    QString resolved = fileManager.resolvingSymbolicLinks(existing);
    for (const QString &component : missing)
        resolved += u'/' + component;
    return QDir::cleanPath(resolved);
}

void LibraryLocation::visit(const QString &root, const QString &relativePath, const FileManager &fileManager,
    QList<Entry> &entries, std::set<Identity> *folders)
{
    const QString folder = relativePath.isEmpty() ? root : root + u'/' + relativePath;
    QStringList names;
    try {
        names = fileManager.contentsOfDirectory(folder, false);
    } catch (const FileSystemError &error) {
        // Only an unsupported-type failure is translated into a relocation error naming the
        // folder; every other error propagates unchanged.
        if (error.isUnsupportedType())
            throw LibraryLocationError(Kind::unsupportedEntry, folder);
        throw;
    }
    for (const QString &name : names) {
        const QString path = relativePath.isEmpty() ? name : relativePath + u'/' + name;
        const QString full = root + u'/' + path;
        // Attributes that do not follow links make a symbolic link neither a file nor a folder.
        // Such a link, a special file or an item that vanished throws unsupportedEntry.
        const auto attributes = fileManager.attributesOfItem(full);
        if (attributes && attributes->type == FileAttributes::Type::regular) {
            entries.append({path, false});
        } else if (attributes && attributes->type == FileAttributes::Type::directory) {
            entries.append({path, true});
            // Each subfolder's device and inode is recorded so overlaps can recognise it under any
            // path.
            if (folders)
                folders->insert({attributes->device, attributes->inode});
            visit(root, path, fileManager, entries, folders);
        } else {
            throw LibraryLocationError(Kind::unsupportedEntry, full);
        }
    }
}

QList<LibraryLocation::Entry> LibraryLocation::sortedEntries(
    const QString &root, const FileManager &fileManager, std::set<Identity> *folders)
{
    QList<Entry> entries;
    visit(root, QString(), fileManager, entries, folders);
    // Sorting by path makes two walks compare equal whatever order the listings returned.
    std::stable_sort(
        entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.path < b.path; });
    return entries;
}

bool LibraryLocation::overlaps(const QString &source, const QString &destination,
    const std::set<Identity> &sourceFolders, const FileManager &fileManager)
{
    // Paths cannot see a bind mount that shows a folder of the source somewhere else; the
    // folders themselves can. Any folder above the destination that is the source or one of its
    // folders means the copy would land inside what it copies.
    for (const FileAttributes &above : chain(destination, fileManager)) {
        // Destination, or a folder above it, being a source folder means the copy would land
        // inside the source.
        if (sourceFolders.count({above.device, above.inode}))
            return true;
    }
    const auto target = fileManager.attributesFollowingLinks(destination);
    if (!target)
        return false;
    // Source, or a folder above it, being the destination means the destination contains the
    // source.
    for (const FileAttributes &above : chain(source, fileManager)) {
        if (above.isSameItem(*target))
            return true;
    }
    return false;
}

void LibraryLocation::copyTree(const QString &from, const QString &to, FileManager &fileManager)
{
    // Our own walk rather than a recursive copy: each item is checked without following links,
    // and anything that is not a folder or a regular file by the time it is copied is refused.
    QStringList names;
    try {
        names = fileManager.contentsOfDirectory(from, false);
    } catch (const FileSystemError &error) {
        if (error.isUnsupportedType())
            throw LibraryLocationError(Kind::unsupportedEntry, from);
        throw;
    }
    for (const QString &name : names) {
        const QString source = from + u'/' + name;
        const QString copy = to + u'/' + name;
        const auto attributes = fileManager.attributesOfItem(source);
        if (attributes && attributes->type == FileAttributes::Type::directory) {
            // Each folder is created before recursing so its children have somewhere to go.
            fileManager.createDirectory(copy, false);
            copyTree(source, copy, fileManager);
        } else if (attributes && attributes->type == FileAttributes::Type::regular) {
            try {
                fileManager.copyRegularFile(source, copy);
            } catch (const FileSystemError &error) {
                if (error.isUnsupportedType())
                    throw LibraryLocationError(Kind::unsupportedEntry, source);
                throw;
            }
        } else {
            throw LibraryLocationError(Kind::unsupportedEntry, source);
        }
    }
}

PageRepository LibraryLocation::copyLibrary(
    const QString &sourcePath, const QString &destinationPath, std::shared_ptr<FileManager> fileManager)
{
    FileManager &fm = *fileManager;
    const QString source = canonicalPath(sourcePath, fm);
    const QString destination = canonicalPath(destinationPath, fm);

    validateExistingLibrary(source, fm);
    // A relative destination is reported as destinationNotEmpty.
    if (!QDir::isAbsolutePath(destination))
        throw LibraryLocationError(Kind::destinationNotEmpty);
    const QStringList sourceComponents = lowerComponents(source);
    const QStringList destinationComponents = lowerComponents(destination);
    const qsizetype common = std::min(sourceComponents.size(), destinationComponents.size());
    // Prefix test by path: for source "/a/lib", the destinations "/a/lib", "/a/lib/sub", "/a" and
    // "/" all overlap, while "/a/lib2" does not.
    if (sourceComponents.first(common) == destinationComponents.first(common))
        throw LibraryLocationError(Kind::overlappingLocations);

    std::set<Identity> sourceFolders;
    // The root's own identity is included so a destination inside the root itself is caught.
    if (const auto root = fm.attributesFollowingLinks(source))
        sourceFolders.insert({root->device, root->inode});
    // The walk throws on links and special files before anything is written.
    const QList<Entry> reference = sortedEntries(source, fm, &sourceFolders);

    bool created = false;
    // An existing destination must be an empty folder; a file or any content refuses. A missing
    // one is created.
    if (const auto existing = fm.attributesOfItem(destination)) {
        if (existing->type != FileAttributes::Type::directory
            || !fm.contentsOfDirectory(destination).isEmpty())
            throw LibraryLocationError(Kind::destinationNotEmpty);
    } else {
        fm.createDirectory(destination, false);
        created = true;
    }
    // The identity check runs once the destination exists so it can be compared. A folder this
    // call created is removed again, ignoring any failure to remove it, before throwing.
    if (overlaps(source, destination, sourceFolders, fm)) {
        if (created) {
            try {
                fm.removeEmptyDirectory(destination);
            } catch (const FileSystemError &) {
            }
        }
        throw LibraryLocationError(Kind::overlappingLocations);
    }

    copyTree(source, destination, fm);

    if (sortedEntries(destination, fm) != reference)
        throw LibraryLocationError(Kind::verificationFailed, destination);
    // A source changed while it was being copied fails the relocation.
    if (sortedEntries(source, fm) != reference)
        throw LibraryLocationError(Kind::verificationFailed, destination);
    // Folders are verified only by their presence in the lists; every file is also compared byte
    // for byte.
    for (const Entry &entry : reference) {
        if (!entry.isDirectory
            && !fm.contentsEqual(source + u'/' + entry.path, destination + u'/' + entry.path))
            throw LibraryLocationError(Kind::verificationFailed, destination + u'/' + entry.path);
    }

    verifyWritable(destination, fm);
    verifyWritable(destination + u"/Letters", fm);
    verifyWritable(destination + u"/Recently Deleted", fm);
    return PageRepository(destination, std::move(fileManager));
}

void LibraryLocation::verifyWritable(const QString &folder, FileManager &fileManager)
{
    const QString probe
        = folder + u"/.tollaby-write-check-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The UUID name keeps the probe from colliding with an existing file.
    fileManager.writeNewFile(probe, QByteArrayLiteral("Tollaby location check"));
    const QByteArray written = QByteArrayLiteral("Tollaby atomic save check");
    try {
        // The replace writes different bytes over the first write, so reading them back proves the
        // replace took effect. The read limit of one byte past the expected size lets a longer
        // file compare unequal.
        fileManager.writeAtomically(probe, written);
        if (fileManager.readRegularFile(probe, written.size() + 1) != written)
            throw LibraryLocationError(Kind::verificationFailed, probe);
        fileManager.removeFile(probe);
    } catch (...) {
        try {
            if (fileManager.attributesOfItem(probe))
                fileManager.removeFile(probe);
        } catch (const FileSystemError &) {
        }
        throw;
    }
}
