#include "document/DocumentFile.h"

#include "document/DocumentError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString nameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString reasonOf(const QFileDevice &file)
{
    QString text = file.errorString();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

} // namespace

QByteArray DocumentFile::read(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info { };
    if (::stat(native.constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            throw DocumentError(DocumentError::Kind::notFound, nameOf(path));
        throw DocumentError(
            DocumentError::Kind::unreadable, nameOf(path), DocumentError::systemReason(error));
    }
    if (S_ISDIR(info.st_mode))
        throw DocumentError(DocumentError::Kind::isDirectory, nameOf(path));
    // Reading a pipe or a device could block or never end.
    if (!S_ISREG(info.st_mode))
        throw DocumentError(
            DocumentError::Kind::unreadable, nameOf(path), QStringLiteral("It is not a regular file."));
    if (info.st_size > maximumSize)
        throw DocumentError(DocumentError::Kind::tooLarge, nameOf(path));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.error() == QFileDevice::OpenError && ::access(native.constData(), R_OK) != 0)
            throw DocumentError(DocumentError::Kind::unreadable, nameOf(path));
        throw DocumentError(DocumentError::Kind::unreadable, nameOf(path), reasonOf(file));
    }
    // The size is checked again while reading: the file may have grown since.
    QByteArray data = file.read(maximumSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw DocumentError(DocumentError::Kind::unreadable, nameOf(path), reasonOf(file));
    if (data.size() > maximumSize)
        throw DocumentError(DocumentError::Kind::tooLarge, nameOf(path));
    return data;
}

void DocumentFile::write(const QString &path, const QByteArray &data)
{
    struct stat existing { };
    const bool exists = ::stat(QFile::encodeName(path).constData(), &existing) == 0;

    // QSaveFile writes through symbolic links and keeps the permission bits of the file it replaces.
    QSaveFile file(path);
    // Unbuffered: a short write (full disk, size limit) must show here. Buffered, QSaveFile
    // flushes inside commit(), ignores the shortfall and renames a truncated file into place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw DocumentError(DocumentError::Kind::writeFailed, nameOf(path), reasonOf(file));
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
        // Only root can give the file back to its owner; for anyone else this is a harmless no-op.
        [[maybe_unused]] const int ignored = ::fchown(file.handle(), existing.st_uid, existing.st_gid);
    }
    if (file.write(data) != data.size()) {
        const QString reason = reasonOf(file);
        file.cancelWriting();
        throw DocumentError(DocumentError::Kind::writeFailed, nameOf(path), reason);
    }
    if (!file.commit())
        throw DocumentError(DocumentError::Kind::writeFailed, nameOf(path), reasonOf(file));
}
