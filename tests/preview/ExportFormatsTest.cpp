/*
 * Table-driven tests of ExportFormats. proposedName builds a file name from a title and a format.
 * fromName maps a command-line format name to a format, or to nothing.
 */
#include "ExportFormats.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char *name;
    QString title;
    ExportFormat format;
    QString expected;
};

// gtest output names each case by its label instead of a byte dump of the struct.
void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << c.name;
}

class ExportFormatsNameTest : public ::testing::TestWithParam<NameCase> { };

TEST_P(ExportFormatsNameTest, proposesAFileName)
{
    EXPECT_EQ(ExportFormats::proposedName(GetParam().title, GetParam().format), GetParam().expected);
}

// "  Trip: Day 1/2 \n" first trims to "Trip: Day 1/2". Its colon and slash then become hyphens,
// while the space after the colon stays, giving "Trip- Day 1-2.rtf". A title that is only a slash
// is not blank, so it becomes "-" rather than Untitled.
INSTANTIATE_TEST_SUITE_P(ExportFormats, ExportFormatsNameTest,
    ::testing::Values(NameCase {"appends the extension", "Notes", ExportFormat::pdf, "Notes.pdf"},
        NameCase {"white space alone is untitled", " \t\n ", ExportFormat::html, "Untitled.html"},
        NameCase {"nothing is untitled", "", ExportFormat::rtf, "Untitled.rtf"},
        NameCase {"slashes and colons become hyphens", "a/b:c", ExportFormat::pdf, "a-b-c.pdf"},
        NameCase {"trims before replacing", "  Trip: Day 1/2 \n", ExportFormat::rtf, "Trip- Day 1-2.rtf"},
        NameCase {"a lone slash is not untitled", "/", ExportFormat::html, "-.html"},
        NameCase {"keeps other characters", QString::fromUtf8("Café – ★"), ExportFormat::pdf,
            QString::fromUtf8("Café – ★.pdf")}));

TEST(ExportFormats, readsFormatNamesFromTheCommandLine)
{
    EXPECT_EQ(ExportFormats::fromName(QStringLiteral("pdf")), ExportFormat::pdf);
    // Case is ignored: "HTML" maps to html.
    EXPECT_EQ(ExportFormats::fromName(QStringLiteral("HTML")), ExportFormat::html);
    EXPECT_EQ(ExportFormats::fromName(QStringLiteral("rtf")), ExportFormat::rtf);
    // Unknown names and the empty string give no format.
    EXPECT_FALSE(ExportFormats::fromName(QStringLiteral("docx")));
    EXPECT_FALSE(ExportFormats::fromName(QString()));
}

} // namespace
