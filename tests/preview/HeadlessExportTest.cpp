/*
 * Runs HeadlessExport::run on argument lists as a command line would pass them. Each case checks
 * the exit code and the one-line error run returns. In these cases argument mistakes give 2, an
 * input or output file that cannot be read or written gives 1, and success gives 0 with the HTML
 * or RTF on disk. One Markdown fixture under the test data folder serves all cases.
 */
#include "HeadlessExport.h"

#include <gtest/gtest.h>

#include "MarkdownExporter.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

struct ArgumentCase {
    const char *name;
    QStringList arguments;
    int exitCode;
    QString reasonStart;
};

void PrintTo(const ArgumentCase &c, std::ostream *out)
{
    *out << c.name;
}

class HeadlessExportArgumentTest : public ::testing::TestWithParam<ArgumentCase> { };

TEST_P(HeadlessExportArgumentTest, refusesWithAOneLineReason)
{
    const ArgumentCase &c = GetParam();
    const HeadlessExport::Result result = HeadlessExport::run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_TRUE(result.error.startsWith(c.reasonStart)) << qPrintable(result.error);
    EXPECT_FALSE(result.error.contains(QLatin1Char('\n')));
}

// WENDLE_TEST_DATA is a string literal joined at compile time with the relative path.
const QString fixture = QStringLiteral(WENDLE_TEST_DATA "/preview/rich.md");

// The last two cases reach the file system and exit with 1; every other case is refused from the
// arguments alone and exits with 2.
INSTANTIATE_TEST_SUITE_P(HeadlessExport, HeadlessExportArgumentTest,
    ::testing::Values(ArgumentCase {"an unknown format", {"--export", "docx", fixture, "-o", "/tmp/x"}, 2,
                          QString::fromUtf8("unknown export format “docx”")},
        ArgumentCase {"a missing format", {"--export"}, 2, "--export needs a format"},
        ArgumentCase {"no file", {"--export", "pdf", "-o", "/tmp/x.pdf"}, 2, "no Markdown file given"},
        ArgumentCase {"no output", {"--export", "pdf", fixture}, 2, "no output file given"},
        ArgumentCase {
            "an output option without a name", {"--export", "pdf", fixture, "-o"}, 2, "-o needs a file name"},
        ArgumentCase {"an unknown option", {"--export", "pdf", fixture, "-o", "/tmp/x.pdf", "--fast"}, 2,
            QString::fromUtf8("unknown option “--fast”")},
        ArgumentCase {"two files", {"--export", "pdf", fixture, fixture, "-o", "/tmp/x.pdf"}, 2,
            "more than one file given"},
        ArgumentCase {"a missing file", {"--export", "html", "/nonexistent/a.md", "-o", "/tmp/x.html"}, 1,
            QString::fromUtf8("“a.md” could not be read: ")},
        ArgumentCase {"an unwritable target", {"--export", "html", fixture, "-o", "/nonexistent/x.html"}, 1,
            QString::fromUtf8("“x.html” could not be saved in the folder “nonexistent”: ")}));

TEST(HeadlessExport, refusesAFileThatIsNotText)
{
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("legacy.md"));
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 0xE9 followed by a newline is not valid UTF-8, and the file starts with no byte-order mark,
    // so the read must be refused.
    file.write("caf\xe9\n");
    file.close();
    const HeadlessExport::Result result
        = HeadlessExport::run({"--export", "html", input, "-o", folder.filePath(QStringLiteral("out.html"))});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.error,
        QString::fromUtf8("“legacy.md”: The file is not valid UTF-8 text and has no byte-order mark."));
    // The refusal comes before any output file is created.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("out.html"))));
}

TEST(HeadlessExport, exportsLightUnlessAskedForDark)
{
    QTemporaryDir folder;
    const QString light = folder.filePath(QStringLiteral("light.html"));
    const QString dark = folder.filePath(QStringLiteral("dark.rtf"));
    EXPECT_EQ(HeadlessExport::run({"--export", "html", fixture, "-o", light}).exitCode, 0);
    // Option order and spelling vary here: --dark comes first, the format is upper case, and
    // --output is used in place of -o.
    EXPECT_EQ(HeadlessExport::run({"--dark", "--export", "RTF", fixture, "--output", dark}).exitCode, 0);

    QFile html(light);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QByteArray page = html.readAll();
    // Without --dark, the page declares the light colour scheme.
    EXPECT_TRUE(page.contains("color-scheme: light;"));
    EXPECT_TRUE(page.contains("src=\"data:image/png;base64,")) << "the picture beside the file is embedded";

    QFile rtf(dark);
    ASSERT_TRUE(rtf.open(QIODevice::ReadOnly));
    // The RTF title is the input name without its extension: rich.md gives rich.
    EXPECT_TRUE(rtf.readAll().contains("{\\info{\\title rich}}"));
}

} // namespace
