/*
 * Tests the RTF output of RtfWriter and MarkdownExporter in two ways: the raw bytes are searched
 * for control words, and rtfText reads the text back for content checks. A parameterised suite
 * fixes how escape() writes single characters, and separate tests cover the Unicode round trip,
 * the title and task items. The page suite converts one rich test document once in SetUpTestSuite
 * and shares the RTF and its text through static members. The last test builds a source longer
 * than three export parts and checks that it comes out as one balanced document, in order and with
 * nothing lost.
 */
#include "RtfWriter.h"

#include <gtest/gtest.h>

#include "ExportRequest.h"
#include "MarkdownExporter.h"
#include "RtfText.h"

#include <QFile>
#include <QTextDocument>

namespace {

struct EscapeCase {
    const char *name;
    QString text;
    QByteArray expected;
};

// Names each case by its name field in test output instead of printing its bytes.
void PrintTo(const EscapeCase &c, std::ostream *out)
{
    *out << c.name;
}

class RtfWriterEscapeTest : public ::testing::TestWithParam<EscapeCase> { };

TEST_P(RtfWriterEscapeTest, escapes)
{
    EXPECT_EQ(RtfWriter::escape(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(RtfWriter, RtfWriterEscapeTest,
    ::testing::Values(EscapeCase {"leaves ASCII alone", "Plain text, 42!", "Plain text, 42!"},
        EscapeCase {"escapes the control characters", "a{b}c\\d", "a\\{b\\}c\\\\d"},
        EscapeCase {"writes Latin letters as Unicode", QString::fromUtf8("café"), "caf\\u233?"},
        EscapeCase {
            "writes code units above 0x7fff as negative numbers", QString::fromUtf8("日"), "\\u26085?"},
        EscapeCase {"writes the private half as negative", QString(QChar(0xf8ff)), "\\u-1793?"},
        EscapeCase {"writes both halves of a surrogate pair", QString::fromUtf8("😀"), "\\u-10179?\\u-8704?"},
        EscapeCase {
            "turns line separators into line breaks", QStringView(u"a\u2028b").toString(), "a\\line b"},
        EscapeCase {"keeps tabs and no-break spaces", QStringView(u"a\tb\u00a0c").toString(), "a\\tab b\\~c"},
        EscapeCase {"drops other control characters", QStringView(u"a\u0001b").toString(), "ab"}));

TEST(RtfWriter, unicodeSurvivesTheRoundTrip)
{
    const QString text = QString::fromUtf8("Grüße, 日本語, 😀 {x} \\ done");
    QTextDocument document;
    document.setPlainText(text);
    // trimmed ignores the line feeds that paragraph marks put before or after the text.
    EXPECT_EQ(rtfText(RtfWriter::write(document)).trimmed(), text);
}

TEST(RtfWriter, writesTheTitleIntoTheFileInformation)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("Body"));
    // The title is trimmed of surrounding spaces and then escaped like body text.
    const QByteArray rtf = RtfWriter::write(document, QString::fromUtf8("  Année {1}  "));
    EXPECT_TRUE(rtf.contains("{\\info{\\title Ann\\u233?e \\{1\\}}}")) << rtf.constData();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi"));
    EXPECT_TRUE(rtf.trimmed().endsWith('}'));
}

TEST(RtfWriter, looseTaskItemsKeepTheirBoxBesideTheirText)
{
    ExportRequest request;
    request.source = QStringLiteral("- [ ] open\n\n- [x] done\n\n  More about it.\n");
    // A leading line feed lets the first line match a pattern that begins with one.
    const QString text = QLatin1Char('\n') + rtfText(MarkdownExporter::rtfData(request));
    EXPECT_TRUE(text.contains(QString::fromUtf8("\n☐ open\n☑ done\n"))) << qPrintable(text);
    EXPECT_FALSE(text.contains(QString::fromUtf8("•"))) << "a task item has its box instead of a bullet";
}

// The page of a document with every kind of content, converted as RTF export does.
class RtfWriterPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString path = QStringLiteral(WENDLE_TEST_DATA "/preview/rich.md");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ExportRequest request;
        request.source = QString::fromUtf8(file.readAll());
        request.documentUrl = QUrl::fromLocalFile(path);
        request.title = QStringLiteral("Field Notes");
        // Converted once for the whole suite; the static inline members hold the result for every
        // test.
        rtf = MarkdownExporter::rtfData(request);
        // A line feed before the first line, so every line can be found between two of them.
        text = QLatin1Char('\n') + rtfText(rtf);
    }

    static inline QByteArray rtf;
    static inline QString text;
};

TEST_F(RtfWriterPageTest, keepsTheTextOfEveryBlock)
{
    for (const char *line : {"Field Notes", "Lists", "Quoted wisdom.", "def greet(name):", "    return name"})
        EXPECT_TRUE(text.contains(QLatin1Char('\n') + QString::fromUtf8(line) + QLatin1Char('\n'))) << line;
    EXPECT_TRUE(
        text.contains(QString::fromUtf8("Unicode: café, 日本語, 😀 and the escapes { } \\ stay intact.")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("Plain words with bold, italic, underlined, gone and code_span in them.")));
}

TEST_F(RtfWriterPageTest, marksHeadingsAsOutlineLevels)
{
    EXPECT_TRUE(rtf.contains("\\s1\\outlinelevel0")) << "the first-level heading";
    EXPECT_TRUE(rtf.contains("\\s2\\outlinelevel1")) << "the second-level heading";
}

TEST_F(RtfWriterPageTest, keepsInlineStyles)
{
    EXPECT_TRUE(rtf.contains("{\\b bold}"));
    EXPECT_TRUE(rtf.contains("{\\i italic}"));
    EXPECT_TRUE(rtf.contains("{\\ul underlined}"));
    EXPECT_TRUE(rtf.contains("{\\strike gone}"));
    EXPECT_TRUE(rtf.contains("\\f1\\fs20 code_span}")) << "code in the monospaced face, a little smaller";
    EXPECT_TRUE(rtf.contains("\\f1\\fs20 def greet(name):}"));
}

TEST_F(RtfWriterPageTest, writesWebAndMailLinksAsHyperlinks)
{
    EXPECT_TRUE(rtf.contains(
        "{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a?b=1&c=2\"}}{\\fldrslt{\\ul web link}}}"));
    EXPECT_TRUE(rtf.contains("HYPERLINK \"mailto:ink@example.org\""));
    // The relative link's text is kept, but its target is not written.
    EXPECT_FALSE(rtf.contains("other.md")) << "a relative link leads nowhere outside the page";
    EXPECT_TRUE(text.contains(QStringLiteral("and a relative one.")));
}

TEST_F(RtfWriterPageTest, numbersListsFromTheirStart)
{
    EXPECT_TRUE(text.contains(QString::fromUtf8("\n•\tfirst\n•\tsecond\n")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("\tnested\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n3.\tthree\n4.\tfour\n")));
    EXPECT_TRUE(text.contains(QString::fromUtf8("\n☑ done\n☐ open\n"))) << "task items show their state";
    EXPECT_TRUE(text.contains(QStringLiteral("\n1.\tThe footnote text.\n")))
        << "footnotes are a numbered list";
    EXPECT_FALSE(text.contains(QString::fromUtf8("↩")))
        << "the way back to the reference only works on screen";
}

TEST_F(RtfWriterPageTest, writesTablesQuotesRulesAndPictures)
{
    EXPECT_TRUE(text.contains(QStringLiteral("Key|Action|\nCtrl+B|Bold|\n")));
    // Two rows: the header and one body row.
    EXPECT_EQ(rtf.count("\\row"), 2);
    EXPECT_TRUE(rtf.contains("\\trhdr")) << "the header row repeats on every page";
    EXPECT_TRUE(rtf.contains("\\qr")) << "the right-aligned column";
    EXPECT_TRUE(rtf.contains("\\brdrl\\brdrs")) << "the quote's rule";
    EXPECT_TRUE(rtf.contains("\\brdrb\\brdrs")) << "the horizontal rule";
    // The goal sizes are the pixel sizes times 15 (60 = 4 × 15, 45 = 3 × 15), in twips.
    EXPECT_TRUE(rtf.contains("{\\pict\\pngblip\\picw4\\pich3\\picwgoal60\\pichgoal45\n89504e47"))
        << "the picture next to the document, embedded";
}

} // namespace

namespace {

// Whether every group opened in `rtf` is closed, and the first group only at the very end.
bool groupsBalance(const QByteArray &rtf)
{
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf.at(i) == '\\') {
            ++i;
            continue;
        }
        if (rtf.at(i) == '{')
            ++depth;
        else if (rtf.at(i) == '}' && --depth == 0 && rtf.mid(i + 1).trimmed().size() > 0)
            return false;
    }
    return depth == 0;
}

TEST(RtfWriter, convertsALongDocumentPartByPartIntoOneFile)
{
    ExportRequest request;
    request.title = QStringLiteral("Long");
    // Keeps adding paragraphs until the source passes three times rtfPartBytes, so the conversion
    // has to run over several parts.
    for (int i = 0; request.source.size() < 3 * MarkdownExporter::rtfPartBytes; ++i)
        request.source += QStringLiteral("Paragraph %1 of a long document, with *some* emphasis.\n\n").arg(i);
    // A list starting at 5 and a table come last, so their output must follow everything converted
    // before them.
    request.source += QStringLiteral("5. five\n6. six\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nThe end.\n");

    const QByteArray rtf = MarkdownExporter::rtfData(request);
    // The parts are joined into a single document, not written as separate RTF documents.
    EXPECT_EQ(rtf.count("{\\rtf1"), 1);
    EXPECT_TRUE(groupsBalance(rtf));
    const QString text = rtfText(rtf);
    const qsizetype first
        = text.indexOf(QStringLiteral("Paragraph 0 of a long document, with some emphasis.\n"));
    const qsizetype later = text.indexOf(QStringLiteral("Paragraph 9000 of a long document"));
    const qsizetype list = text.indexOf(QStringLiteral("\n5.\tfive\n6.\tsix\n"));
    const qsizetype end = text.indexOf(QStringLiteral("a|b|\n1|2|\n"));
    // first must be 0: nothing, not even a line feed, comes before the first paragraph.
    EXPECT_TRUE(first == 0 && first < later && later < list && list < end)
        << first << " " << later << " " << list << " " << end;
    // Equal counts mean no paragraph was lost or repeated where the parts meet.
    EXPECT_EQ(text.count(QStringLiteral("of a long document")),
        request.source.count(QStringLiteral("of a long document")));
}

} // namespace
