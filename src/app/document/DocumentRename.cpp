/*
 * Checks and builds new names for a document's file, and moves it without replacing another entry.
 * The move tries the kernel's no-replace rename, then a hard link, then a check followed by a
 * plain rename. Every failure ends in `fail`, which throws a `DocumentError` carrying only the
 * destination's file name.
 */
#include "document/DocumentRename.h"

#include "document/DocumentError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
// Defined when the headers lack it, so the no-replace request can still be made.
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

bool sameFile(const QByteArray &a, const QByteArray &b)
{
    struct stat sa { };
    struct stat sb { };
    // lstat compares the entries themselves, not what a link points to; a missing entry at either
    // path means not the same file.
    return ::lstat(a.constData(), &sa) == 0 && ::lstat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev
        && sa.st_ino == sb.st_ino;
}

[[noreturn]] void fail(const QString &to, int errorNumber)
{
    const QString name = QFileInfo(to).fileName();
    // ENOTEMPTY is reported as an existing file too.
    if (errorNumber == EEXIST || errorNumber == ENOTEMPTY)
        throw DocumentError(DocumentError::Kind::fileExists, name);
    throw DocumentError(DocumentError::Kind::renameFailed, name, DocumentError::systemReason(errorNumber));
}

} // namespace

QString DocumentRename::validatedName(const QString &name)
{
    const QString trimmed = name.trimmed();
    const bool invalid = trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String("..")
        || trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char(':'))
        || trimmed.contains(QChar(u'\0')) || trimmed.contains(QLatin1Char('\r'))
        || trimmed.contains(QLatin1Char('\n'));
    if (invalid)
        throw DocumentError(DocumentError::Kind::invalidFileName, trimmed);
    return trimmed;
}

QString DocumentRename::extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // No dot, a leading dot (index 0) or a trailing dot gives no extension: "notes." and ".md"
    // have none, and "a.tar.gz" has "gz".
    if (dot <= 0 || dot == fileName.size() - 1)
        return {};
    return fileName.mid(dot + 1);
}

QString DocumentRename::baseNameOf(const QString &fileName)
{
    const QString extension = extensionOf(fileName);
    return extension.isEmpty() ? fileName : fileName.chopped(extension.size() + 1);
}

QString DocumentRename::fileNameFor(const QString &currentPath, const QString &name)
{
    const QString extension = extensionOf(QFileInfo(currentPath).fileName());
    if (extension.isEmpty())
        return name;
    // With "notes.md" as the current file, "Plan" becomes "Plan.md", while "Plan.MD" stays as it
    // is.
    if (name.toLower().endsWith(QLatin1Char('.') + extension.toLower()))
        return name;
    return name + QLatin1Char('.') + extension;
}

void DocumentRename::moveWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(to);

    // On a case-insensitive file system a change of case finds the file itself at the destination.
    if (sameFile(source, destination)) {
        if (::rename(source.constData(), destination.constData()) != 0)
            fail(to, errno);
        return;
    }

    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData(), RENAME_NOREPLACE) == 0)
        return;
    // Only these errors mean the flag or call is unsupported; any other error, EEXIST included,
    // ends the move.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        fail(to, errno);

    // File systems without the no-replace flag: a hard link fails on an existing name, atomically.
    if (::link(source.constData(), destination.constData()) == 0) {
        // If the old name cannot be removed, the new link is taken away again so the file keeps a
        // single name, and the unlink's error is reported.
        if (::unlink(source.constData()) != 0) {
            const int error = errno;
            ::unlink(destination.constData());
            fail(to, error);
        }
        return;
    }
    if (errno == EEXIST)
        fail(to, EEXIST);

    // No hard links either (FAT, some network shares): check, then rename.
    struct stat existing { };
    // lstat counts a dangling link as existing; any error other than ENOENT stops the move.
    if (::lstat(destination.constData(), &existing) == 0)
        fail(to, EEXIST);
    if (errno != ENOENT)
        fail(to, errno);
    if (::rename(source.constData(), destination.constData()) != 0)
        fail(to, errno);
}
