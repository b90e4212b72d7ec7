/*
 * Checks the conversion between a Page's plain text with emphasis runs and Markdown, in both
 * directions, along with the unescaping helper. Export cases build a Page from text and runs and
 * compare Page::markdownText with the expected Markdown. For lossless cases they then feed that
 * Markdown to Page::fromMarkdown and expect the same text and runs back. Import cases start from
 * Markdown alone and check the stripped text and the recorded runs. A run is (location, length,
 * emphasis), counted in UTF-16 positions of the plain text.
 */
#include "PageMarkdown.h"

#include <gtest/gtest.h>

#include "Page.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <ostream>

// Lets gtest print a run in failure messages as (location, length, raw emphasis bits) instead of
// raw bytes, so a mismatch between two run lists can be read.
static void PrintTo(const TextFormatRun &run, std::ostream *os)
{
    *os << "(" << run.location << ", " << run.length << ", " << run.emphasis.rawValue << ")";
}

// Prints a QString as quoted UTF-8 text so expected and actual strings can be compared by eye in
// failure output.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Runs = QList<TextFormatRun>;

// Short names keep each case row readable; flags combine with |, as in bold | italic.
constexpr TextEmphasis bold = TextEmphasis::bold;
constexpr TextEmphasis italic = TextEmphasis::italic;
constexpr TextEmphasis underline = TextEmphasis::underline;
constexpr TextEmphasis strike = TextEmphasis::strikethrough;
constexpr TextEmphasis code = TextEmphasis::code;

// Markdown depends only on text and runs, so each page gets a random identity and the current
// time.
Page pageWith(const QString &text, const Runs &runs)
{
    return Page(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), std::nullopt, text, runs);
}

// Builds the QString straight from UTF-16 code units, so U+1F600 becomes a surrogate pair taking
// two positions; that is why the emoji run in the cases is {2, 2}.
QString u16(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// One export row. roundTrips is false where export loses detail: for example " word " bold over
// {0, 6} is written " **word** ", and importing that gives a run over {1, 4} only.
struct ExportCase {
    const char *name;
    QString text;
    Runs runs;
    QString markdown;
    bool roundTrips; // importing the Markdown gives back text and runs
};

// Names only the case in gtest output, since the whole struct would otherwise be printed as bytes.
void PrintTo(const ExportCase &c, std::ostream *os)
{
    *os << c.name;
}

class PageMarkdownExport : public testing::TestWithParam<ExportCase> { };

TEST_P(PageMarkdownExport, writesMarkersOrTagsAndReadsThemBack)
{
    const ExportCase &c = GetParam();
    const Page page = pageWith(c.text, c.runs);
    // If the Page constructor dropped or changed a run, the Markdown below would be checked
    // against other formatting, so the test stops here.
    ASSERT_EQ(page.formatting(), c.runs) << "the fixture's runs must survive validation";
    EXPECT_EQ(page.markdownText(), c.markdown);
    // One-way cases skip this, because their Markdown reads back as different runs or as literal
    // text.
    if (c.roundTrips) {
        const Page back = Page::fromMarkdown(c.markdown);
        EXPECT_EQ(back.text(), c.text);
        EXPECT_EQ(back.formatting(), c.runs);
    }
}

// Each case's name becomes its test name, so names must be unique identifiers. Traced example for
// runsInFencedCodeDropped: in "```\ncode\n```\nx" the run {4, 4} covers "code" inside the fence
// and is written without markers, while {13, 1} covers the final x and becomes **x**.
INSTANTIATE_TEST_SUITE_P(Cases, PageMarkdownExport,
    testing::Values(ExportCase {"boldWordAfterSpace", "Hello world", {{6, 5, bold}}, "Hello **world**", true},
        ExportCase {
            "insideAWordUsesTags", "unbelievable", {{2, 6, bold}}, "un<strong>believ</strong>able", true},
        ExportCase {"combinedFlagsNestTags", "a word here", {{2, 4, bold | italic}},
            "a <strong><em>word</em></strong> here", true},
        ExportCase {"underlineAlwaysTags", "under line", {{0, 5, underline}}, "<u>under</u> line", true},
        ExportCase {"allFourTagsInOrder", "x", {{0, 1, bold | italic | underline | strike}},
            "<strong><em><u><del>x</del></u></em></strong>", true},
        ExportCase {"strikethroughMarkers", "a gone b", {{2, 4, strike}}, "a ~~gone~~ b", true},
        ExportCase {"escapesAsteriskInsideRun", "a*b", {{0, 3, italic}}, R"(*a\*b*)", true},
        ExportCase {"escapesEveryMarkdownCharacter", R"(x*[\]_`|~y)", {{0, 10, bold}},
            R"(**x\*\[\\\]\_\`\|\~y**)", true},
        ExportCase {"entitiesInsideRun", "<a & b>", {{0, 7, italic}}, "*&lt;a &amp; b&gt;*", true},
        ExportCase {"codeWithInnerBacktick", "a`b", {{0, 3, code}}, "``a`b``", true},
        ExportCase {"codeStartingWithBacktick", "`ab", {{0, 3, code}}, "`` `ab ``", true},
        ExportCase {"codeWithDoubleBacktickRun", "a``b", {{0, 4, code}}, "```a``b```", true},
        ExportCase {"codeIsNotEscaped", "a*b", {{0, 3, code}}, "`a*b`", true},
        ExportCase {"boldCodeUsesTagAndFence", "x y", {{2, 1, bold | code}}, "x <strong>`y`</strong>", true},
        ExportCase {"punctuationAfterIsABoundary", "word, next", {{0, 4, bold}}, "**word**, next", true},
        ExportCase {"letterAfterIsNotABoundary", "wordy", {{0, 4, bold}}, "<strong>word</strong>y", true},
        ExportCase {"spacesStayOutsideMarkers", " word ", {{0, 6, bold}}, " **word** ", false},
        ExportCase {"onlySpacesGetNoMarkers", "a   b", {{1, 3, bold}}, "a   b", false},
        ExportCase {"headingPrefixStaysOutside", "# Title", {{0, 7, bold}}, "# **Title**", false},
        ExportCase {"headingWordRoundTrips", "# Title", {{2, 5, bold}}, "# **Title**", true},
        ExportCase {"quotedListItemSkipsBothPrefixes", "> - item", {{4, 4, italic}}, "> - *item*", true},
        ExportCase {"runOverTwoLinesWrittenPerLine", "one\ntwo", {{0, 7, bold}}, "**one**\n**two**", false},
        ExportCase {
            "twoLinesReadBackAsTwoRuns", "one\ntwo", {{0, 3, bold}, {4, 3, bold}}, "**one**\n**two**", true},
        ExportCase {"runsInFencedCodeDropped", "```\ncode\n```\nx", {{4, 4, bold}, {13, 1, bold}},
            "```\ncode\n```\n**x**", false},
        ExportCase {"runOnIndentedCodeDropped", "    code", {{4, 4, bold}}, "    code", false},
        ExportCase {"runOnTabIndentedCodeDropped", "\tcode", {{1, 4, bold}}, "\tcode", false},
        ExportCase {"surrogatePairInsideRun", u16(u"I \U0001F600 you"), {{2, 2, bold}},
            u16(u"I **\U0001F600** you"), true},
        ExportCase {"crlfLines", "a\r\nb c", {{0, 1, bold}, {5, 1, italic}}, "**a**\r\nb *c*", true},
        // The platform's other line terminators end a line too, so a heading can follow them.
        ExportCase {
            "lineSeparatorEndsLine", u16(u"a\u2028# T"), {{2, 3, bold}}, u16(u"a\u2028# **T**"), false},
        ExportCase {
            "paragraphSeparatorEndsLine", u16(u"a\u2029# T"), {{2, 3, bold}}, u16(u"a\u2029# **T**"), false},
        ExportCase {"nextLineEndsLine", u16(u"a\u0085# T"), {{2, 3, bold}}, u16(u"a\u0085# **T**"), false},
        ExportCase {"lineSeparatorRoundTrips", u16(u"one\u2028two"), {{0, 3, italic}, {4, 3, bold}},
            u16(u"*one*\u2028**two**"), true},
        ExportCase {"noRunsLeavesMarkdownAlone", "**not** <u>x</u> \\*", {}, "**not** <u>x</u> \\*", false}),
    [](const testing::TestParamInfo<ExportCase> &info) { return info.param.name; });

// One import row: the source Markdown and the plain text and runs expected after markers and tags
// are removed.
struct ImportCase {
    const char *name;
    QString markdown;
    QString text;
    Runs runs;
};

void PrintTo(const ImportCase &c, std::ostream *os)
{
    *os << c.name;
}

class PageMarkdownImport : public testing::TestWithParam<ImportCase> { };

TEST_P(PageMarkdownImport, removesMarkersAndRecordsRuns)
{
    const ImportCase &c = GetParam();
    const Page page = Page::fromMarkdown(c.markdown);
    EXPECT_EQ(page.text(), c.text);
    EXPECT_EQ(page.formatting(), c.runs);
}

// Worked example for nestedDepthsPerFlag: "**a *b* c**" becomes "a b c". Bold covers all five
// characters and italic only position 2, so the runs split where the flag set changes: {0, 2,
// bold}, {2, 1, bold | italic}, {3, 2, bold}. In fencedBlockKeepsMarkers the fenced part keeps its
// 14 characters as written, so y lands at 14.
INSTANTIATE_TEST_SUITE_P(Cases, PageMarkdownImport,
    testing::Values(ImportCase {"empty", "", "", {}},
        ImportCase {"escapeOutsideEmphasisStays", R"(a\*b &lt; c)", R"(a\*b &lt; c)", {}},
        ImportCase {"unescapedInsideEmphasis", R"(**a \\ \q &lt;b&gt;**)", R"(a \ \q <b>)", {{0, 10, bold}}},
        ImportCase {"adjacentSameEmphasisJoined", "_a_*b*", "ab", {{0, 2, italic}}},
        ImportCase {
            "differentEmphasisStaysSeparate", "*a*<strong>b</strong>", "ab", {{0, 1, italic}, {1, 1, bold}}},
        ImportCase {"nestedDepthsPerFlag", "**a *b* c**", "a b c",
            {{0, 2, bold}, {2, 1, bold | italic}, {3, 2, bold}}},
        ImportCase {"tagsAnyCase", "<STRONG>x</STRONG> <Del>y</Del>", "x y", {{0, 1, bold}, {2, 1, strike}}},
        ImportCase {"tagWithAttributeIsText", "<em class=a>x</em>", "<em class=a>x</em>", {}},
        ImportCase {"codeContentNotUnescaped", R"(`a\*b`)", R"(a\*b)", {{0, 4, code}}},
        ImportCase {"codePaddingDropped", "`` `x` ``", "`x`", {{0, 3, code}}},
        ImportCase {"codeOfOnlySpacesKept", "`  `", "  ", {{0, 2, code}}},
        ImportCase {
            "fencedBlockKeepsMarkers", "```\n**x**\n```\n**y**", "```\n**x**\n```\ny", {{14, 1, bold}}},
        ImportCase {"tildeFenceKeepsMarkers", "~~~\n*x*\n~~~", "~~~\n*x*\n~~~", {}},
        ImportCase {"indentedCodeKeepsMarkers", "    **x**\n\t*y*", "    **x**\n\t*y*", {}},
        ImportCase {"fenceAfterLineSeparator", u16(u"x\u2028```\u2028*a*\u2028```"),
            u16(u"x\u2028```\u2028*a*\u2028```"), {}},
        ImportCase {"unclosedMarkerIsText", "**a", "**a", {}},
        ImportCase {"linkTextIsLeftAlone", "[*a*](b) *c*", "[*a*](b) c", {{9, 1, italic}}}),
    [](const testing::TestParamInfo<ImportCase> &info) { return info.param.name; });

// Import makes a new page each time. Two imports of the same Markdown get distinct, non-null
// identities, and each page's created and modified times are equal.
TEST(PageMarkdown, importGivesFreshIdentityAndDates)
{
    // Taken before the import so createdAt can be checked against a lower bound.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const Page first = Page::fromMarkdown("x");
    const Page second = Page::fromMarkdown("x");
    EXPECT_NE(first.id(), second.id());
    EXPECT_FALSE(first.id().isNull());
    EXPECT_GE(first.createdAt(), before);
    EXPECT_EQ(first.createdAt(), first.modifiedAt());
    // The import derives no private title from the Markdown.
    EXPECT_FALSE(first.privateTitle().has_value());
}

// A backslash is dropped only before an escapable character, so a letter or a trailing backslash
// keeps it.
TEST(PageMarkdown, unescapeRules)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {R"(a\*b)", "a*b"},
        {R"(\\)", R"(\)"},
        {R"(\a)", R"(\a)"}, // a letter is not escapable
        {R"(end\)", R"(end\)"},
        {R"(\$ \€)", "$ €"}, // symbols too, not only ASCII
        {"&amp;lt;", "&lt;"}, // entities once, in the order lt, gt, amp
        {"plain", "plain"},
    };
    // Streaming the input identifies the failing row, since the table rows have no names.
    for (const auto &c : cases)
        EXPECT_EQ(PageMarkdown::unescape(c.in), c.out) << c.in.toStdString();
}

} // namespace
