/*
 * Tests DocumentFile's read and write against real files in a temporary folder. Read must refuse a
 * missing path, a dangling link, a folder, a FIFO and a file over maximumSize. Each refusal is a
 * DocumentError that names the file and gives a reason. A file of exactly maximumSize bytes must
 * still be read, with its bytes unchanged. Write must replace a file through a symbolic link
 * without breaking the link or changing its permission bits, and must leave nothing extra beside
 * it. On failure it must throw a writeFailed error and create no file.
 */
#include "document/DocumentFile.h"

#include <gtest/gtest.h>

#include "document/DocumentError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// ASSERT_TRUE inside a void helper returns only from the helper, so a failed open lets the calling
// test carry on.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as a marker string, so a comparison fails with a readable
    // value instead of an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(DocumentFile, refusesWhatCannotBeADocumentNamingTheFileAndTheReason)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("chapter.md"));
    QDir().mkdir(folder);
    const QString pipe = dir.filePath(QStringLiteral("pipe.md"));
    // A FIFO exists on disk but is not a regular file, so read must classify it as unreadable.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString huge = dir.filePath(QStringLiteral("huge.md"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(DocumentFile::maximumSize + 1)); // sparse: costs no disk
    }
    const QString dangling = dir.filePath(QStringLiteral("link.md"));
    // The link target is never created, so the link dangles and must be reported as notFound, just
    // like a missing path.
    QFile::link(dir.filePath(QStringLiteral("nowhere.md")), dangling);

    const struct {
        QString path;
        DocumentError::Kind kind;
        const char *reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.md")), DocumentError::Kind::notFound,
            "The file doesn’t exist."},
        {dangling, DocumentError::Kind::notFound, "The file doesn’t exist."},
        {folder, DocumentError::Kind::isDirectory, "It is a folder, not a file."},
        {pipe, DocumentError::Kind::unreadable, "It is not a regular file."},
        {huge, DocumentError::Kind::tooLarge, "The file is larger than 50 MB."},
    };
    // Every case must throw. The message names only the file's base name, and the reason is
    // compared from UTF-8 with its curly apostrophe.
    for (const auto &c : cases) {
        try {
            DocumentFile::read(c.path);
            ADD_FAILURE() << "read " << qPrintable(c.path);
        } catch (const DocumentError &error) {
            EXPECT_EQ(error.kind(), c.kind) << qPrintable(c.path);
            EXPECT_EQ(error.message(),
                QStringLiteral("The document “%1” could not be opened.").arg(QFileInfo(c.path).fileName()));
            EXPECT_EQ(error.reason(), QString::fromUtf8(c.reason));
        }
    }
}

TEST(DocumentFile, readsAFileUpToTheLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.md"));
    // The byte-order mark and the CRLF come back byte for byte, so read does no decoding and no
    // line-ending conversion.
    writeFile(path, QByteArray("\xEF\xBB\xBF# Notes\r\n"));
    EXPECT_EQ(DocumentFile::read(path), QByteArray("\xEF\xBB\xBF# Notes\r\n"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Exactly maximumSize bytes is still accepted; the huge case above is one byte larger and
        // is refused.
        ASSERT_TRUE(file.resize(DocumentFile::maximumSize));
    }
    EXPECT_EQ(DocumentFile::read(path).size(), DocumentFile::maximumSize);
}

TEST(DocumentFile, writingReplacesTheFileButKeepsItsPermissionsAndLinks)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.md"));
    const QString link = dir.filePath(QStringLiteral("notes.md"));
    writeFile(target, "old");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    QFile::link(target, link);

    // Writing through the link must land in the target, leave the link a link, and keep mode 0640.
    DocumentFile::write(link, "new text");

    EXPECT_EQ(readFile(target), "new text");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Nothing of the write is left behind beside the file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 2);
}

TEST(DocumentFile, aFailedWriteSaysWhyAndLeavesNoFile)
{
    QTemporaryDir dir;
    // The gone folder is never created, so the write has nowhere to go.
    const QString path = dir.filePath(QStringLiteral("gone/notes.md"));
    try {
        DocumentFile::write(path, "text");
        FAIL() << "wrote into a missing folder";
    } catch (const DocumentError &error) {
        EXPECT_EQ(error.kind(), DocumentError::Kind::writeFailed);
        EXPECT_EQ(error.message(), QStringLiteral("The document “notes.md” could not be saved."));
        EXPECT_FALSE(error.reason().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(path));
}
