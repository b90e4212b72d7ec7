/*
 * Tests ExportFile::write in a temporary folder. A new file gets the permissions the umask allows,
 * and a replaced file keeps its mode. A read-only or missing folder raises ExportError and leaves
 * no file. writeFailure turns a thrown error into its message; as root, it repeats the write in a
 * forked child that has dropped privileges, so folder permissions still apply.
 */
#include "ExportFile.h"

#include <gtest/gtest.h>

#include "ExportError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t modeOf(const QString &path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    // Masking keeps the permission bits and drops the file-type bits of st_mode; if stat fails,
    // the zeroed struct gives 0.
    return info.st_mode & 07777;
}

TEST(ExportFile, writesANewFileWithTheUsualPermissions)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Notes.pdf"));
    // The umask is fixed to 022, so the expected 0644 does not depend on the caller's umask; it is
    // restored right after the write.
    const mode_t mask = ::umask(022);
    ExportFile::write(path, "%PDF-1.4 bytes");
    ::umask(mask);
    EXPECT_EQ(contents(path), QByteArray("%PDF-1.4 bytes"));
    EXPECT_EQ(modeOf(path), mode_t(0644)) << "readable by others like any file the user saves, not 0600";
}

TEST(ExportFile, replacesAFileAndKeepsItsPermissions)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Notes.html"));
    ExportFile::write(path, "old");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    ExportFile::write(path, "new");
    EXPECT_EQ(contents(path), QByteArray("new"));
    EXPECT_EQ(modeOf(path), mode_t(0640));
}

// The message of the failure of `write`, or "" when it succeeded. Root writes into any folder, so
// as root the write runs in a child process that has given up its privileges.
QString writeFailure(const std::function<void()> &write)
{
    const auto attempt = [&]() -> QString {
        try {
            write();
            return QString();
        } catch (const ExportError &error) {
            return error.message();
        }
    };
    // Without root, the folder's mode alone stops the write, so the attempt runs in this process.
    if (::geteuid() != 0)
        return attempt();

    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    // The child reports only through the pipe and leaves with _exit, which skips the parent's exit
    // handlers and test teardown.
    if (child == 0) {
        ::close(channel[0]);
        QString message = QStringLiteral("could not drop privileges");
        // The group is changed first, because after setuid the process could no longer change its
        // group.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0)
            message = attempt();
        const QByteArray bytes = message.toUtf8();
        [[maybe_unused]] const auto written = ::write(channel[1], bytes.constData(), size_t(bytes.size()));
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray bytes;
    char buffer[512];
    // The loop reads until end of file, which comes once the child has closed its write end. The
    // parent closed its own copy above; without that, read would never return 0.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return QString::fromUtf8(bytes);
}

TEST(ExportFile, reportsAReadOnlyFolderAndLeavesNothingBehind)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Notes.rtf"));
    ::chmod(QFile::encodeName(folder.path()).constData(), 0555);
    const QString message = writeFailure([&] { ExportFile::write(path, "data"); });
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    EXPECT_TRUE(message.startsWith(QStringLiteral("“Notes.rtf” could not be saved in the folder “")))
        << qPrintable(message);
    // Matching without the first letter lets both "Permission" and "permission" pass.
    EXPECT_TRUE(message.contains(QStringLiteral("ermission"))) << qPrintable(message);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST(ExportFile, reportsAMissingFolder)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gone/Notes.pdf"));
    EXPECT_THROW(ExportFile::write(path, "data"), ExportError);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
