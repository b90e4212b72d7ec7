/*
 * Carries out the FileManager operations with POSIX calls and turns each failure into a
 * FileSystemError holding errno, a short operation phrase and the path. Reads open the final name
 * without following links and refuse anything but regular files. writeAtomically fills a uniquely
 * named temporary file, syncs it and renames it over the target; moves refuse to replace, and new
 * files and copies are created exclusively. FileDescriptor closes a descriptor on every exit, and
 * release hands it over when it must outlive the guard or be closed with a checked result.
 */
#include "PosixFileManager.h"

#include "FileSystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// errno is read as the default argument at the call, so a caller that makes another call first
// passes the saved code.
[[noreturn]] void fail(const char *operation, const QString &path, int code = errno)
{
    throw FileSystemError(code, QString::fromLatin1(operation), path);
}

// A refusal of the item's kind, such as a link or FIFO, reported as EINVAL with the final flag
// set.
[[noreturn]] void refuseType(const char *operation, const QString &path)
{
    throw FileSystemError(EINVAL, QString::fromLatin1(operation), path, true);
}

FileAttributes attributesFrom(const struct stat &info)
{
    FileAttributes attributes;
    if (S_ISREG(info.st_mode))
        attributes.type = FileAttributes::Type::regular;
    else if (S_ISDIR(info.st_mode))
        attributes.type = FileAttributes::Type::directory;
    else if (S_ISLNK(info.st_mode))
        attributes.type = FileAttributes::Type::symbolicLink;
    attributes.device = info.st_dev;
    attributes.inode = info.st_ino;
    return attributes;
}

// Closes on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// A regular file opened for reading without following a link at its name; a FIFO opens at once
// (O_NONBLOCK) and is then refused.
int openRegularForReading(const char *operation, const QString &path, struct stat *info)
{
    // O_NONBLOCK keeps a FIFO from blocking the open until a writer comes; O_NOFOLLOW makes a link
    // fail with ELOOP, which is reported as a kind refusal.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            refuseType(operation, path);
        fail(operation, path);
    }
    FileDescriptor guard(fd);
    if (::fstat(fd, info) != 0)
        fail(operation, path);
    if (!S_ISREG(info->st_mode))
        refuseType(operation, path);
    // Reads of a regular file block as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return guard.release();
}

void writeAll(int fd, const char *operation, const QString &path, const char *data, qsizetype size)
{
    // Repeats after short writes and EINTR until every byte is written.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(operation, path);
        }
        data += written;
        size -= written;
    }
}

// Reads up to `buffer.size()` bytes; fewer only at the end of the file.
qsizetype readSome(int fd, const char *operation, const QString &path, char *buffer, qsizetype size)
{
    qsizetype total = 0;
    while (total < size) {
        // EINTR retries; a zero read ends the file early.
        const ssize_t got = ::read(fd, buffer + total, size_t(size - total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(operation, path);
        }
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // the rename is durable once the folder is; a failure here loses nothing
        ::close(fd);
    }
}

QString parentOf(const QString &path)
{
    return QFileInfo(path).path();
}

} // namespace

std::optional<FileAttributes> PosixFileManager::attributesOfItem(const QString &path) const
{
    struct stat info;
    // lstat describes a link itself; a missing item or a missing folder on the way gives none, and
    // any other error throws.
    if (::lstat(native(path).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        fail("read the attributes of", path);
    }
    return attributesFrom(info);
}

std::optional<FileAttributes> PosixFileManager::attributesFollowingLinks(const QString &path) const
{
    struct stat info;
    if (::stat(native(path).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        fail("read the attributes of", path);
    }
    return attributesFrom(info);
}

QStringList PosixFileManager::contentsOfDirectory(const QString &path, bool followLink) const
{
    // Without followLink, a link at the name fails with ELOOP and is refused rather than listed
    // through.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(native(path).constData(), flags);
    if (fd < 0) {
        if (!followLink && errno == ELOOP)
            refuseType("list", path);
        fail("list", path);
    }
    // On success the stream owns fd and closedir closes it; on failure fd is closed here, with
    // errno saved first.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const int code = errno;
        ::close(fd);
        fail("list", path, code);
    }
    QStringList names;
    // readdir returns null both at the end and on error; clearing errno before each call tells the
    // two apart.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names.append(QFile::decodeName(name));
        errno = 0;
    }
    const int code = errno;
    ::closedir(dir);
    if (code != 0)
        fail("list", path, code);
    return names;
}

void PosixFileManager::createDirectory(const QString &path, bool withIntermediates)
{
    if (!withIntermediates) {
        if (::mkdir(native(path).constData(), 0755) != 0)
            fail("create the folder", path);
        return;
    }
    // Each prefix is created in turn: "/a/b" tries "/a" and then "/a/b".
    const QString clean = QDir::cleanPath(path);
    qsizetype from = clean.startsWith(u'/') ? 1 : 0;
    while (from <= clean.size()) {
        qsizetype slash = clean.indexOf(u'/', from);
        if (slash < 0)
            slash = clean.size();
        const QString step = clean.left(slash);
        if (!step.isEmpty() && ::mkdir(native(step).constData(), 0755) != 0) {
            const int code = errno;
            struct stat info;
            // EEXIST passes only when the item there, following links, is a folder; any other
            // failure reports that step's errno.
            if (code != EEXIST || ::stat(native(step).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
                fail("create the folder", step, code);
        }
        from = slash + 1;
    }
}

QByteArray PosixFileManager::readRegularFile(const QString &path, std::int64_t maxSize) const
{
    struct stat info;
    FileDescriptor fd(openRegularForReading("read", path, &info));
    if (info.st_size > maxSize)
        fail("read", path, EFBIG);
    // The file may grow while it is read: read one byte past the cap to notice.
    QByteArray bytes(qsizetype(std::min<std::int64_t>(info.st_size, maxSize)) + 1, Qt::Uninitialized);
    qsizetype total = readSome(fd.get(), "read", path, bytes.data(), bytes.size());
    // A full buffer means more may follow. With a cap of 100, a 100-byte file reads 100 bytes into
    // a 101-byte buffer and stops, while a 101st byte fills the buffer past the cap and fails with
    // EFBIG.
    while (total == bytes.size()) {
        if (bytes.size() > maxSize)
            fail("read", path, EFBIG);
        // Doubles but never past cap + 1, so growth beyond the cap ends in the check above.
        bytes.resize(std::min<qsizetype>(bytes.size() * 2, qsizetype(maxSize) + 1));
        total += readSome(fd.get(), "read", path, bytes.data() + total, bytes.size() - total);
    }
    bytes.truncate(total);
    return bytes;
}

void PosixFileManager::writeAtomically(const QString &path, const QByteArray &bytes)
{
    const QString folder = parentOf(path);
    // lstat is used so that a link at the name does not lend its target's mode; new files get
    // 0644.
    mode_t mode = 0644;
    struct stat existing;
    if (::lstat(native(path).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        mode = existing.st_mode & 07777; // a replaced file keeps its permissions

    QString temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        // Kept in the same folder so the rename stays on one file system; on EEXIST a new random
        // name is tried, 17 tries in all.
        temporary = folder + u"/." + QFileInfo(path).fileName() + u".tmp-"
            + QString::number(QRandomGenerator::system()->generate64(), 36);
        fd = ::open(
            native(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && (errno != EEXIST || attempt == 16))
            fail("write", path);
    }
    try {
        FileDescriptor guard(fd);
        if (::fchmod(fd, mode) != 0) // not narrowed by the umask
            fail("write", path);
        writeAll(fd, "write", path, bytes.constData(), bytes.size());
        // Synced before the rename, so the name never points at content not yet on disk.
        if (::fsync(fd) != 0)
            fail("write", path);
        // close is checked because a delayed write error can show there; release keeps the guard
        // from closing twice.
        if (::close(guard.release()) != 0)
            fail("write", path);
        if (::rename(native(temporary).constData(), native(path).constData()) != 0)
            fail("write", path);
    } catch (...) {
        ::unlink(native(temporary).constData());
        // By now the guard has closed the descriptor; the temporary file is unlinked and the
        // target is left as it was.
        throw;
    }
    syncFolder(folder);
}

void PosixFileManager::writeNewFile(const QString &path, const QByteArray &bytes)
{
    // O_EXCL fails on any existing name, so this never replaces; 0644 is narrowed by the umask.
    const int fd
        = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("create", path);
    FileDescriptor guard(fd);
    writeAll(fd, "write", path, bytes.constData(), bytes.size());
    if (::fsync(fd) != 0 || ::close(guard.release()) != 0)
        fail("write", path);
}

void PosixFileManager::moveItem(const QString &from, const QString &to)
{
    const QByteArray source = native(from);
    const QByteArray destination = native(to);
    // RENAME_NOREPLACE fails with EEXIST when the destination exists, which callers can detect;
    // EINVAL means the file system lacks the flag.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL)
        fail("move", from);
    // A file system without RENAME_NOREPLACE: a hard link refuses an existing destination just
    // as atomically. Folders cannot be linked and are not moved there.
    struct stat info;
    if (::lstat(source.constData(), &info) != 0)
        fail("move", from);
    if (S_ISDIR(info.st_mode))
        fail("move", from, EINVAL);
    if (::link(source.constData(), destination.constData()) != 0)
        fail("move", from);
    // If the source can't be unlinked, the new link is removed so the item stays at its old name,
    // and the unlink's errno is reported.
    if (::unlink(source.constData()) != 0) {
        const int code = errno;
        ::unlink(destination.constData());
        fail("move", from, code);
    }
}

void PosixFileManager::removeFile(const QString &path)
{
    if (::unlink(native(path).constData()) != 0)
        fail("remove", path);
}

void PosixFileManager::removeEmptyDirectory(const QString &path)
{
    if (::rmdir(native(path).constData()) != 0)
        fail("remove the folder", path);
}

void PosixFileManager::copyRegularFile(const QString &from, const QString &to)
{
    struct stat info;
    FileDescriptor source(openRegularForReading("copy", from, &info));
    // Created exclusively with the source's permission bits, which the umask may narrow.
    const int fd = ::open(
        native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 0777);
    if (fd < 0)
        fail("create", to);
    FileDescriptor destination(fd);
    std::array<char, 1 << 16> buffer;
    for (;;) {
        const qsizetype got = readSome(source.get(), "copy", from, buffer.data(), buffer.size());
        writeAll(destination.get(), "copy to", to, buffer.data(), got);
        // A short chunk is the end: 70000 bytes copy as 65536 then 4464, and exactly 65536 takes
        // one more, empty read.
        if (got < qsizetype(buffer.size()))
            break;
    }
    // Keep the letters' modification times, which the library shows.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(destination.get(), times);
    if (::fsync(destination.get()) != 0 || ::close(destination.release()) != 0)
        fail("copy to", to);
}

bool PosixFileManager::contentsEqual(const QString &first, const QString &second) const
{
    struct stat firstInfo;
    struct stat secondInfo;
    FileDescriptor a(openRegularForReading("compare", first, &firstInfo));
    FileDescriptor b(openRegularForReading("compare", second, &secondInfo));
    // Sizes that differ at open decide at once, without reading.
    if (firstInfo.st_size != secondInfo.st_size)
        return false;
    std::array<char, 1 << 16> left;
    std::array<char, 1 << 16> right;
    for (;;) {
        const qsizetype gotLeft = readSome(a.get(), "compare", first, left.data(), left.size());
        const qsizetype gotRight = readSome(b.get(), "compare", second, right.data(), right.size());
        // readSome fills each chunk except at the end, so equal files stay aligned chunk by chunk.
        if (gotLeft != gotRight || std::memcmp(left.data(), right.data(), size_t(gotLeft)) != 0)
            return false;
        if (gotLeft < qsizetype(left.size()))
            return true;
    }
}

QString PosixFileManager::resolvingSymbolicLinks(const QString &path) const
{
    char resolved[PATH_MAX];
    // realpath resolves links and relative parts, and fails with errno when any part is missing.
    if (!::realpath(native(path).constData(), resolved))
        fail("resolve", path);
    return QFile::decodeName(resolved);
}
