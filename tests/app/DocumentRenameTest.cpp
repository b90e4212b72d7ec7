/*
 * Tests renaming a document: validating the new name, carrying the current file's extension over,
 * and moving a file without ever replacing what is at the target. kindOfFailure runs an operation
 * and returns the kind of DocumentError it throws, so each rejected case is checked in one line.
 */
#include "document/DocumentRename.h"

#include <gtest/gtest.h>

#include "document/DocumentError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    // A failed ASSERT here leaves only this helper, not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A marker instead of empty data, so a missing file can never pass for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

DocumentError::Kind kindOfFailure(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const DocumentError &error) {
        return error.kind();
    }
    ADD_FAILURE() << "no DocumentError thrown";
    // Reached only when nothing was thrown. No check in this file expects writeFailed, so the
    // returned kind still makes the comparison fail. Exceptions of other types propagate.
    return DocumentError::Kind::writeFailed;
}

} // namespace

TEST(DocumentRename, trimsNamesAndRejectsThoseThatCannotNameAFile)
{
    // Surrounding whitespace, newlines included, is trimmed, while non-ASCII punctuation and
    // quotes are kept.
    EXPECT_EQ(DocumentRename::validatedName(QStringLiteral("  Draft \n")), QStringLiteral("Draft"));
    EXPECT_EQ(DocumentRename::validatedName(QStringLiteral("Chapter 1 – “Start”")),
        QStringLiteral("Chapter 1 – “Start”"));
    // Rejected names: empty, whitespace only, "." and "..", and any containing a slash, colon, CR,
    // LF or NUL. Trimming does not rescue " a/b ".
    for (const QString &invalid : QStringList {QString(), QStringLiteral(" \t\n"), QStringLiteral("."),
             QStringLiteral(".."), QStringLiteral(" a/b "), QStringLiteral("a:b"), QStringLiteral("a\nb"),
             QStringLiteral("a\rb"), QString(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"))}) {
        EXPECT_EQ(kindOfFailure([&] { DocumentRename::validatedName(invalid); }),
            DocumentError::Kind::invalidFileName)
            << qPrintable(invalid);
    }
}

TEST(DocumentRename, keepsTheFilesExtensionUnlessTheNameAlreadyEndsInIt)
{
    // The current extension is added unless the name already ends in it, compared without regard
    // to case: "Draft.MD" with ".md" is kept. A current file with no extension, or a dot file like
    // ".notes", adds nothing. "Draft.txt" still gets ".md", and a bare "md" is not taken as ending
    // in ".md".
    const struct {
        const char *current;
        const char *name;
        const char *expected;
    } cases[] = {
        {"/d/notes.md", "Draft", "Draft.md"},
        {"/d/notes.md", "Draft.MD", "Draft.MD"},
        {"/d/notes.Markdown", "Draft.markdown", "Draft.markdown"},
        {"/d/notes", "Draft", "Draft"},
        {"/d/.notes", "Draft", "Draft"},
        {"/d/notes.md", "Draft.txt", "Draft.txt.md"},
        {"/d/notes.md", "md", "md.md"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DocumentRename::fileNameFor(QString::fromUtf8(c.current), QString::fromUtf8(c.name)),
            QString::fromUtf8(c.expected))
            << c.current << " → " << c.name;
    }
}

TEST(DocumentRename, movesAFileToAFreeName)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("notes.md")), "# Notes\n");
    DocumentRename::moveWithoutReplacing(
        dir.filePath(QStringLiteral("notes.md")), dir.filePath(QStringLiteral("Draft.md")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("notes.md"))));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Draft.md"))), "# Notes\n");
}

TEST(DocumentRename, neverReplacesWhatIsAlreadyThere)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("notes.md"));
    const QString taken = dir.filePath(QStringLiteral("Draft.md"));
    writeFile(source, "mine");
    writeFile(taken, "theirs");
    EXPECT_EQ(kindOfFailure([&] { DocumentRename::moveWithoutReplacing(source, taken); }),
        DocumentError::Kind::fileExists);
    EXPECT_EQ(readFile(source), "mine");
    EXPECT_EQ(readFile(taken), "theirs");

    // A folder or a dangling link is just as much in the way.
    QDir(dir.path()).mkdir(QStringLiteral("Folder.md"));
    EXPECT_EQ(kindOfFailure([&] {
        DocumentRename::moveWithoutReplacing(source, dir.filePath(QStringLiteral("Folder.md")));
    }),
        DocumentError::Kind::fileExists);
    QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("Link.md")));
    EXPECT_EQ(kindOfFailure([&] {
        DocumentRename::moveWithoutReplacing(source, dir.filePath(QStringLiteral("Link.md")));
    }),
        DocumentError::Kind::fileExists);
    EXPECT_EQ(readFile(source), "mine");
}

TEST(DocumentRename, reportsAFileThatVanishedWithTheSystemsReason)
{
    QTemporaryDir dir;
    try {
        DocumentRename::moveWithoutReplacing(
            dir.filePath(QStringLiteral("gone.md")), dir.filePath(QStringLiteral("Draft.md")));
        FAIL() << "moving a missing file succeeded";
    } catch (const DocumentError &error) {
        // A missing source is a renameFailed error. The message names the target's file name, and
        // the reason is the system's error text ending in a period.
        EXPECT_EQ(error.kind(), DocumentError::Kind::renameFailed);
        EXPECT_EQ(error.message(), QStringLiteral("The document could not be renamed to “Draft.md”."));
        EXPECT_EQ(error.reason(), QStringLiteral("No such file or directory."));
    }
}
