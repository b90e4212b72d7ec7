/*
 * Runs the built wendle-quicklook program on files written to a temporary folder and checks its
 * exit code, standard output and standard error. Successful runs are compared byte for byte with
 * MarkdownHTML::render for the same text and file URL in the automatic theme, so the tool must
 * produce exactly the page the application renders. The cases cover UTF-16 input with a byte-order
 * mark, invalid UTF-8, an empty file, embedding of local pictures, the -o option, error reports
 * and --help.
 */
#include <gtest/gtest.h>

#include "MarkdownHTML.h"
#include "TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun quickLook(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(WENDLE_BIN_DIR "/wendle-quicklook"), arguments);
    // A run that does not finish within 60 seconds, or crashes, returns the default ToolRun with
    // exit code -1 and empty output, so every exit-code expectation then fails.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

class WendleQuickLook : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Failing to open is only an EXPECT, so the path is returned even when nothing was written.
    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // The page the application would show for `text` at `path`, in the automatic theme.
    static QByteArray expectedPage(const QString &text, const QString &path)
    {
        return MarkdownHTML::render(text, QUrl::fromLocalFile(path), MarkdownHTML::ColorTheme::automatic)
            .toUtf8();
    }

    QTemporaryDir folder;
};

TEST_F(WendleQuickLook, readsUtf16WithAByteOrderMark)
{
    const QString text = QStringLiteral("# Grüße 😀\n\nA *UTF-16* file.\n");
    for (const auto encoding : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE}) {
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        // The same file name is rewritten for each encoding, so each run reads the bytes of its
        // own pass.
        const QString path = write(QStringLiteral("utf16.md"), encoder.encode(text));
        const ToolRun run = quickLook({path});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, expectedPage(text, path));
        EXPECT_TRUE(run.out.contains("<h1 id=\"grüße-\">Grüße 😀</h1>"));
        EXPECT_TRUE(run.err.isEmpty());
    }
}

TEST_F(WendleQuickLook, failsCleanlyOnLatin1)
{
    // These bytes are not valid UTF-8 and carry no byte-order mark, so the tool must exit with 1,
    // print nothing and name the file in its single error line.
    const QString path = write(QStringLiteral("legacy.md"), "# Caf\xe9 cr\xe8me\n");
    const ToolRun run = quickLook({path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(QString::fromUtf8(run.err),
        QStringLiteral("wendle-quicklook: %1: The file is not valid UTF-8 text and has no byte-order mark.\n")
            .arg(path));
}

TEST_F(WendleQuickLook, anEmptyFileIsAnEmptyPage)
{
    const QString path = write(QStringLiteral("empty.md"), QByteArray());
    const ToolRun run = quickLook({path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expectedPage(QString(), path));
    EXPECT_TRUE(run.out.endsWith("<body><main></main></body>\n</html>"));
}

TEST_F(WendleQuickLook, embedsLocalPicturesOnly)
{
    const QByteArray png("\x89PNG\r\n\x1a\npixels", 14);
    write(QStringLiteral("local.png"), png);
    QDir(folder.path()).mkdir(QStringLiteral("notes"));
    const QString text = QStringLiteral("![here](../local.png) ![web](https://example.com/remote.png)\n");
    const QString path = write(QStringLiteral("notes/pictures.md"), text.toUtf8());
    // The copy lets inside.md's plain "local.png" resolve in its own folder, while pictures.md
    // reaches one folder up with "../local.png".
    QFile::copy(
        folder.filePath(QStringLiteral("local.png")), folder.filePath(QStringLiteral("notes/local.png")));
    const QString inside = write(
        QStringLiteral("notes/inside.md"), "![here](local.png) ![web](https://example.com/remote.png)\n");

    // The tool has no granted folders: a picture above the file's folder stays out.
    const ToolRun outside = quickLook({path});
    EXPECT_EQ(outside.exitCode, 0);
    EXPECT_TRUE(outside.out.contains("<img src=\"../local.png\" alt=\"here\" />"));

    const ToolRun run = quickLook({inside});
    EXPECT_EQ(run.exitCode, 0);
    // A picture beside the file is embedded as a base64 data URL, a web address is left as
    // written, and the page's policy must allow data: images.
    EXPECT_TRUE(run.out.contains(
        QByteArray("<img src=\"data:image/png;base64," + png.toBase64() + "\" alt=\"here\" />")));
    EXPECT_TRUE(run.out.contains("<img src=\"https://example.com/remote.png\" alt=\"web\" />"));
    EXPECT_TRUE(run.out.contains("img-src data:"));
}

TEST_F(WendleQuickLook, writesToAFileOnRequest)
{
    const QString path = write(QStringLiteral("doc.md"), "# Title\n");
    const QString target = folder.filePath(QStringLiteral("page.html"));
    // With -o the page goes to the target file and standard output stays empty.
    const ToolRun run = quickLook({QStringLiteral("-o"), target, path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty());
    QFile page(target);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll(), expectedPage(QStringLiteral("# Title\n"), path));
}

TEST_F(WendleQuickLook, reportsUnreadableFilesAndBadUsage)
{
    const QString missing = folder.filePath(QStringLiteral("missing.md"));
    const ToolRun gone = quickLook({missing});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_TRUE(gone.out.isEmpty());
    EXPECT_EQ(QString::fromUtf8(gone.err),
        QStringLiteral("wendle-quicklook: %1: No such file or directory\n").arg(missing));

    const ToolRun directory = quickLook({folder.path()});
    EXPECT_EQ(directory.exitCode, 1);
    EXPECT_TRUE(directory.out.isEmpty());
    EXPECT_TRUE(directory.err.startsWith(QByteArray("wendle-quicklook: " + folder.path().toUtf8() + ": ")));
    // Whatever the system's message for a directory is, it must be one line after the tool's
    // prefix.
    EXPECT_EQ(directory.err.count('\n'), 1);

    const QString path = write(QStringLiteral("doc.md"), "text\n");
    const ToolRun unwritable
        = quickLook({QStringLiteral("-o"), folder.filePath(QStringLiteral("no/such/page.html")), path});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.err.contains("no/such/page.html"));

    const ToolRun none = quickLook({});
    // With no file given only a nonzero exit is required, not a particular code.
    EXPECT_NE(none.exitCode, 0);
    EXPECT_TRUE(none.out.isEmpty());
}

TEST_F(WendleQuickLook, explainsItself)
{
    const ToolRun help = quickLook({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("FILE"));
    EXPECT_TRUE(help.out.contains("--output"));
    EXPECT_TRUE(help.out.contains("standard error"));
}

} // namespace
