/*
 * Tests the thumbnail command line tool the way a file manager runs it. The command comes from the
 * thumbnailer entry file, with its %s, %i and %o placeholders filled in. The tool runs without
 * display variables and must exit 0, print nothing to standard error and write a picture of the
 * expected size. Parameterised failure cases check the exit code, a single prefixed error line
 * containing the reason, and that no output file is left behind.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray error;
};

// Runs a command as a file manager would: no display, the environment of a desktop session.
ToolRun runWithoutDisplay(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these variables the tool cannot reach a display, and QT_QPA_PLATFORM no longer picks
    // a platform plugin from outside.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // On a timeout the result keeps exitCode -1 and an empty error, which fails the exit code
    // checks.
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), process.readAllStandardError()};
}

const QString tool = QStringLiteral(WENDLE_BIN_DIR "/wendle-quicklook");
const QString welcome = QStringLiteral(WENDLE_SOURCE_DIR "/resources/Welcome.md");

TEST(Thumbnailer, runsTheInstalledCommandLineForMarkdownFiles)
{
    QSettings entry(
        QStringLiteral(WENDLE_SOURCE_DIR "/data/wendle-markdown.thumbnailer"), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Thumbnailer Entry"));
    EXPECT_EQ(entry.value(QStringLiteral("TryExec")).toString(), QStringLiteral("wendle-quicklook"));
    const QString mimeTypes = entry.value(QStringLiteral("MimeType")).toStringList().join(QLatin1Char(';'));
    EXPECT_TRUE(mimeTypes.contains(QStringLiteral("text/markdown"))) << qPrintable(mimeTypes);

    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("thumbnail.png"));
    // Exec is split at single spaces, so each placeholder must stand as a whole argument.
    QStringList command = entry.value(QStringLiteral("Exec")).toString().split(QLatin1Char(' '));
    ASSERT_EQ(command.takeFirst(), QStringLiteral("wendle-quicklook"));
    command.replaceInStrings(QStringLiteral("%s"), QStringLiteral("128"));
    command.replaceInStrings(QStringLiteral("%i"), welcome);
    command.replaceInStrings(QStringLiteral("%o"), output);

    const ToolRun run = runWithoutDisplay(tool, command);
    EXPECT_EQ(run.exitCode, 0) << run.error.constData();
    EXPECT_EQ(run.error, QByteArray()) << "nothing but a reason goes to standard error";
    const QImage thumbnail(output);
    // Size 128 bounds the taller side; the picture comes out 96 wide.
    EXPECT_EQ(thumbnail.size(), QSize(96, 128));
}

struct FailureCase {
    const char *name;
    QStringList arguments;
    int exitCode;
    QByteArray reason;
};

void PrintTo(const FailureCase &c, std::ostream *out)
{
    *out << c.name;
}

class ThumbnailerFailureTest : public ::testing::TestWithParam<FailureCase> { };

TEST_P(ThumbnailerFailureTest, failsWithOneLineAndNoPicture)
{
    QTemporaryDir folder;
    QStringList arguments = GetParam().arguments;
    // OUT stands for the output path inside the temporary folder; the case without an output never
    // contains it.
    arguments.replaceInStrings(QStringLiteral("OUT"), folder.filePath(QStringLiteral("out.png")));
    const ToolRun run = runWithoutDisplay(tool, arguments);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    EXPECT_TRUE(run.error.startsWith("wendle-quicklook: ")) << run.error.constData();
    EXPECT_TRUE(run.error.contains(GetParam().reason)) << run.error.constData();
    EXPECT_EQ(run.error.count('\n'), 1);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("out.png"))));
}

INSTANTIATE_TEST_SUITE_P(Thumbnailer, ThumbnailerFailureTest,
    ::testing::Values(FailureCase {"a missing file", {"--thumbnail", "128", "/nonexistent/a.md", "OUT"}, 1,
                          "No such file or directory"},
        FailureCase {"a size that is not a number", {"--thumbnail", "big", welcome, "OUT"}, 2, "size"},
        FailureCase {"a missing output", {"--thumbnail", "128", welcome}, 2, "usage"},
        FailureCase {"a folder", {"--thumbnail", "128", "/tmp", "OUT"}, 1, "folder"}));

} // namespace
