/*
 * Tests the Markdown scan that turns source text into the paper's styles, hidden or replaced
 * markers, task checkboxes, images, tables and per-block footnote references. A parameterised
 * suite builds a markup from each source and compares two views of it, the text as the paper shows
 * it and a list of style descriptions, using helpers from the test support header. Targeted tests
 * then check exact positions for checkboxes, markers, images, table rows and footnote keys.
 * Robustness tests run a shared soundness check over a data corpus, random fragment documents and
 * very large inputs.
 */
#include "MarkdownPaperMarkup.h"

#include <gtest/gtest.h>

#include "PaperTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

using Markup = MarkdownPaperMarkup;

namespace {

// One row of the scan suite: the source to scan, the text the paper should show once markers are
// hidden or replaced, and the expected style descriptions in the order the scan reports them.
struct ScanCase {
    const char *name;
    QString source;
    QString paper; // the source as shown with hidden and replaced markers
    QStringList styles;
};

// Google Test finds this overload by argument lookup when it prints a parameter, so failure
// messages name the case instead of dumping its strings.
void PrintTo(const ScanCase &scanCase, std::ostream *out)
{
    *out << scanCase.name;
}

// An empty fixture; it only binds ScanCase as the parameter type for TEST_P and
// INSTANTIATE_TEST_SUITE_P.
class MarkdownPaperMarkupScan : public testing::TestWithParam<ScanCase> { };

} // namespace

// Both views are compared because a marker may be hidden correctly while its style covers the
// wrong span, or the reverse.
TEST_P(MarkdownPaperMarkupScan, hidesSyntaxAndStylesConstructs)
{
    const ScanCase &scanCase = GetParam();
    const Markup markup(scanCase.source);
    EXPECT_EQ(paperText(markup, scanCase.source), scanCase.paper);
    EXPECT_EQ(styleDescriptions(markup, scanCase.source), scanCase.styles);
}

// In the list styles the first number rises with nesting and the second matches the width of the
// marker and the blank after it, for example "- " gives 2, "1. " gives 3 and "10) " gives 4. A
// quote's style is reported once per quoted line, and a heading or code block inside a quote is
// reported after those quote styles, covering the "> " prefixes too.
INSTANTIATE_TEST_SUITE_P(Blocks, MarkdownPaperMarkupScan,
    testing::Values(ScanCase {"atxHeadingWithClosingSequence", u"## Title ##\nbody"_qs, u"Title\nbody"_qs,
                        {u"heading 2:## Title ##\n"_qs}},
        ScanCase {"hashThatEndsTheTitleStays", u"# C#"_qs, u"C#"_qs, {u"heading 1:# C#"_qs}},
        ScanCase {"setextHeading", u"Title\n=====\n"_qs, u"Title\n\n"_qs, {u"heading 1:Title\n"_qs}},
        ScanCase {"setextHeadingFollowedByText", u"Title\n---\nnext"_qs, u"Title\n\nnext"_qs,
            {u"heading 2:Title\n"_qs}},
        ScanCase {"setextHeadingInQuoteFollowedByText", u"> Title\n> ===\n> next"_qs,
            u"│ Title\n│ \n│ next"_qs,
            {u"quote:> Title\n"_qs, u"quote:> ===\n"_qs, u"quote:> next"_qs, u"heading 1:> Title\n"_qs}},
        ScanCase {
            "multiLineSetextHeading", u"one\ntwo\n==\n"_qs, u"one\ntwo\n\n"_qs, {u"heading 1:one\ntwo\n"_qs}},
        ScanCase {"bulletItem", u"* item"_qs, u"• item"_qs, {u"list 1/2:* item"_qs}},
        ScanCase {"dashAloneIsNoItemMarker", u"-\n  text"_qs, u"-\n  text"_qs, {}},
        ScanCase {"orderedItemKeepsItsNumber", u"10) ten"_qs, u"10) ten"_qs, {u"list 1/4:10) ten"_qs}},
        ScanCase {"taskItem", u"- [x] done"_qs, u"☑ done"_qs, {u"list 1/2:- [x] done"_qs}},
        ScanCase {"orderedTaskItem", u"1. [ ] task"_qs, u"☐ task"_qs, {u"list 1/3:1. [ ] task"_qs}},
        ScanCase {"nestedLists", u"- a\n  1. b\n     - c\n"_qs, u"• a\n  1. b\n     • c\n"_qs,
            {u"list 1/2:- a\n"_qs, u"list 2/3:  1. b\n"_qs, u"list 3/2:     - c\n"_qs}},
        ScanCase {"quote", u"> quote\n>\nafter"_qs, u"│ quote\n>\nafter"_qs, {u"quote:> quote\n"_qs}},
        ScanCase {"nestedQuotesMarkEachBarOnce", u"> a\n> > b\n> c"_qs, u"│ a\n│ │ b\n│ c"_qs,
            {u"quote:> a\n"_qs, u"quote:> > b\n"_qs, u"quote:> c"_qs}},
        ScanCase {"taskItemsInQuote", u"> - [ ] open\n> - [X] done\n"_qs, u"│ ☐ open\n│ ☑ done\n"_qs,
            {u"quote:> - [ ] open\n"_qs, u"quote:> - [X] done\n"_qs, u"list 1/2:> - [ ] open\n"_qs,
                u"list 1/2:> - [X] done\n"_qs}},
        ScanCase {"fencedCode", u"```js\nlet a\n```\nafter"_qs, u"\nlet a\n\nafter"_qs,
            {u"code block:```js\nlet a\n```\n"_qs}},
        ScanCase {"shorterFenceInsideCodeStays", u"````\n```\n````"_qs, u"\n```\n"_qs,
            {u"code block:````\n```\n````"_qs}},
        ScanCase {"fencedCodeInQuote", u"> ~~~\n> x\n> ~~~\n"_qs, u"│ \n│ x\n│ \n"_qs,
            {u"quote:> ~~~\n"_qs, u"quote:> x\n"_qs, u"quote:> ~~~\n"_qs,
                u"code block:> ~~~\n> x\n> ~~~\n"_qs}},
        ScanCase {"unclosedFence", u"```\ncode"_qs, u"\ncode"_qs, {u"code block:```\ncode"_qs}},
        // A fence left open in a container ends with the container, not on the line after it.
        ScanCase {"fenceClosedByItsQuote", u"> ```\n> code\nafter"_qs, u"│ \n│ code\nafter"_qs,
            {u"quote:> ```\n"_qs, u"quote:> code\n"_qs, u"code block:> ```\n> code\n"_qs}},
        ScanCase {"fenceClosedByItsListItem", u"- ```\n  code\nafter"_qs, u"• \n  code\nafter"_qs,
            {u"list 1/2:- ```\n"_qs, u"code block:- ```\n  code\n"_qs}},
        ScanCase {"fenceInAnItemKeepsItsBlankLine", u"- ```\n  code\n\nafter"_qs, u"• \n  code\n\nafter"_qs,
            {u"list 1/2:- ```\n"_qs, u"code block:- ```\n  code\n\n"_qs}},
        ScanCase {"fenceClosedByTheNextItem", u"- ```\n  code\n- next"_qs, u"• \n  code\n• next"_qs,
            {u"list 1/2:- ```\n"_qs, u"code block:- ```\n  code\n"_qs, u"list 1/2:- next"_qs}},
        ScanCase {"fenceClosedByNestedContainers", u"> - ```\n>   code\nafter"_qs,
            u"│ • \n│   code\nafter"_qs,
            {u"quote:> - ```\n"_qs, u"quote:>   code\n"_qs, u"list 1/2:> - ```\n"_qs,
                u"code block:> - ```\n>   code\n"_qs}},
        ScanCase {"fenceClosedByAnOuterQuote", u"> > ```\n> > code\n> after"_qs,
            u"│ │ \n│ │ code\n│ after"_qs,
            {u"quote:> > ```\n"_qs, u"quote:> > code\n"_qs, u"quote:> after"_qs,
                u"code block:> > ```\n> > code\n"_qs}},
        ScanCase {"indentedCodeThatLooksFenced", u"    ```\n    x\n\nafter"_qs, u"    ```\n    x\n\nafter"_qs,
            {u"code block:    ```\n    x\n"_qs}},
        ScanCase {"crlfLines", u"# H\r\n\r\n- a\r\n- b\r\n"_qs, u"H\r\n\r\n• a\r\n• b\r\n"_qs,
            {u"heading 1:# H\r\n"_qs, u"list 1/2:- a\r\n"_qs, u"list 1/2:- b\r\n"_qs}},
        ScanCase {"footnotes", u"Text[^1] and *e*.\n\n[^1]: note **b**\n"_qs,
            u"Text[^1] and e.\n\n[^1]: note b\n"_qs, {u"emphasis 2:*e*"_qs, u"emphasis 1:**b**"_qs}}),
    [](const testing::TestParamInfo<ScanCase> &info) { return info.param.name; });

// The emphasis numbers are the flag values: 1 for "**" and "__", 2 for "*" and "_", 8 for "~~" and
// 16 for code spans; a single "~" is left as text. Code span styles cover the span's content
// without its backticks, while every other emphasis style includes its delimiters.
INSTANTIATE_TEST_SUITE_P(Inlines, MarkdownPaperMarkupScan,
    testing::Values(ScanCase {"tripleAsterisks", u"***word***"_qs, u"word"_qs,
                        {u"emphasis 2:***word***"_qs, u"emphasis 1:**word**"_qs}},
        ScanCase {"unmatchedDelimiterBeforeEmphasis", u"**a*"_qs, u"*a"_qs, {u"emphasis 2:*a*"_qs}},
        ScanCase {"unmatchedDelimiterMidParagraph", u"x **a* y"_qs, u"x *a y"_qs, {u"emphasis 2:*a*"_qs}},
        ScanCase {"emphasisSharingAnOpeningRun", u"***a* b**"_qs, u"a b"_qs,
            {u"emphasis 1:***a* b**"_qs, u"emphasis 2:*a*"_qs}},
        ScanCase {"emphasisSharingAClosingRun", u"*a **b***"_qs, u"a b"_qs,
            {u"emphasis 2:*a **b***"_qs, u"emphasis 1:**b**"_qs}},
        ScanCase {"underscoresAndStrikethrough", u"__b__ _i_ ~~s~~ ~t~"_qs, u"b i s ~t~"_qs,
            {u"emphasis 1:__b__"_qs, u"emphasis 2:_i_"_qs, u"emphasis 8:~~s~~"_qs}},
        ScanCase {"paddedCodeSpan", u"a ` x ` b"_qs, u"a x b"_qs, {u"emphasis 16: x "_qs}},
        ScanCase {"blankCodeSpanKeepsItsBlanks", u"a `  ` b"_qs, u"a    b"_qs, {u"emphasis 16:  "_qs}},
        ScanCase {"doubleBacktickSpan", u"`` a`b ``"_qs, u"a`b"_qs, {u"emphasis 16: a`b "_qs}},
        ScanCase {
            "inlineLink", u"see [text](notes.md) now"_qs, u"see text now"_qs, {u"link:[text](notes.md)"_qs}},
        ScanCase {
            "referenceLink", u"[t][r]\n\n[r]: http://r"_qs, u"t\n\n[r]: http://r"_qs, {u"link:[t][r]"_qs}},
        ScanCase {"linkWithCodeText", u"[`c`](u)"_qs, u"c"_qs, {u"link:[`c`](u)"_qs, u"emphasis 16:c"_qs}},
        ScanCase {"linkWithEmphasis", u"[*a*](u)"_qs, u"a"_qs, {u"link:[*a*](u)"_qs, u"emphasis 2:*a*"_qs}},
        ScanCase {"angleAutolink", u"<http://x.y>"_qs, u"http://x.y"_qs, {u"link:<http://x.y>"_qs}},
        ScanCase {"bareAutolinks", u"go www.z.com, http://x.com or a@b.com"_qs,
            u"go www.z.com, http://x.com or a@b.com"_qs,
            {u"link:www.z.com"_qs, u"link:http://x.com"_qs, u"link:a@b.com"_qs}},
        ScanCase {"repeatedBareAutolinks", u"`www.a.com` www.a.com www.a.com"_qs,
            u"www.a.com www.a.com www.a.com"_qs,
            {u"emphasis 16:www.a.com"_qs, u"link:www.a.com"_qs, u"link:www.a.com"_qs}},
        ScanCase {
            "imageAltTextIsScanned", u"![a *b*](i.png)"_qs, u"![a b](i.png)"_qs, {u"emphasis 2:*b*"_qs}}),
    [](const testing::TestParamInfo<ScanCase> &info) { return info.param.name; });

// Positions are counted in UTF-16 units, so accents, emoji, NUL characters and unpaired surrogates
// must pass through to the paper unchanged and must not shift the styles around them.
INSTANTIATE_TEST_SUITE_P(Utf16, MarkdownPaperMarkupScan,
    testing::Values(ScanCase {"accentsAndEmoji", u"Café **crème** 😀 *ï*"_qs, u"Café crème 😀 ï"_qs,
                        {u"emphasis 1:**crème**"_qs, u"emphasis 2:*ï*"_qs}},
        ScanCase {"emojiHeadingAndItem", u"# 😀 ##\n- 😀 [x](u) é"_qs, u"😀\n• 😀 x é"_qs,
            {u"heading 1:# 😀 ##\n"_qs, u"list 1/2:- 😀 [x](u) é"_qs, u"link:[x](u)"_qs}},
        ScanCase {"nonAsciiQuote", u"> ünïcödé *x*"_qs, u"│ ünïcödé x"_qs,
            {u"quote:> ünïcödé *x*"_qs, u"emphasis 2:*x*"_qs}},
        ScanCase {"nulBytes", QStringLiteral("a") + QChar(0) + u"b **c** `d`"_qs,
            QStringLiteral("a") + QChar(0) + u"b c d"_qs, {u"emphasis 1:**c**"_qs, u"emphasis 16:d"_qs}},
        ScanCase {"loneSurrogates", QString(QChar(0xD800)) + u" **c** "_qs + QChar(0xDC00) + u" *d*"_qs,
            QString(QChar(0xD800)) + u" c "_qs + QChar(0xDC00) + u" d"_qs,
            {u"emphasis 1:**c**"_qs, u"emphasis 2:*d*"_qs}}),
    [](const testing::TestParamInfo<ScanCase> &info) { return info.param.name; });

// A checkbox reports the bracketed box and the one unit that toggles it. In "- [x] done" the box
// starts at 2 with length 3 and its mark is at 3; the second line starts at 11, and "> 1. " adds
// 5, so that box is at 16 and its mark at 17.
TEST(MarkdownPaperMarkup, reportsTaskCheckboxesWithTheirToggle)
{
    const QString source = u"- [x] done\n> 1. [ ] open"_qs;
    const Markup markup(source);
    ASSERT_EQ(markup.checkboxes.size(), 2);
    EXPECT_EQ(markup.checkboxes[0], (Markup::TaskCheckbox {{2, 3}, {3, 1}, true}));
    EXPECT_EQ(markup.checkboxes[1], (Markup::TaskCheckbox {{16, 3}, {17, 1}, false}));
    EXPECT_EQ(source.mid(16, 3), u"[ ]");
}

// Block markers carry a replacement and no inline range, while inline delimiters carry the range
// of the whole construct they belong to: both "**" runs point at 2 with length 5, which is
// "**b**".
TEST(MarkdownPaperMarkup, tellsInlineMarkersFromBlockMarkers)
{
    const QString source = u"- **b**"_qs;
    const Markup markup(source);
    ASSERT_EQ(markup.markers.size(), 3);
    EXPECT_EQ(markup.markers[0], (Markup::Marker {{0, 1}, Markup::bullet, std::nullopt}));
    EXPECT_EQ(markup.markers[1], (Markup::Marker {{2, 2}, std::nullopt, TextRange {2, 5}}));
    EXPECT_EQ(markup.markers[2], (Markup::Marker {{5, 2}, std::nullopt, TextRange {2, 5}}));
}

// Only images with a destination are listed, so "![none]()" is left out and the count is 2. "é "
// takes 2 units, which places the first image at 2; "![alt]" plus "(pics/a.png)" gives its length
// of 18. An image nested inside a link's text is still found.
TEST(MarkdownPaperMarkup, listsImagesWithTheirDestinations)
{
    const QString source = u"é ![alt](pics/a.png) and [![b](b.jpg)](u) ![none]()"_qs;
    const Markup markup(source);
    ASSERT_EQ(markup.images.size(), 2);
    EXPECT_EQ(markup.images[0], (Markup::Image {{2, 18}, u"pics/a.png"_qs}));
    EXPECT_EQ(source.mid(markup.images[1].range.location, markup.images[1].range.length), u"![b](b.jpg)");
    EXPECT_EQ(markup.images[1].destination, u"b.jpg");
}

// An empty scan still holds one default block, so the expected value starts empty and gets that
// block.
TEST(MarkdownPaperMarkup, givesEmptyListsForEmptySource)
{
    // Nothing but the one block every text has, at its start.
    Markup empty;
    // Blank lines alone add no blocks, so "\n\n" must compare equal to the empty source.
    empty.blocks = {Markup::Block {}};
    EXPECT_EQ(Markup(QString()), empty);
    EXPECT_EQ(Markup(u"\n\n"_qs), empty);
}

// Tables -------------------------------------------------------------------------------------

TEST(MarkdownPaperMarkupTable, readsRowsCellsAndAlignments)
{
    // The body rows test short and long rows: "| x |" must be padded with empty cells up to three
    // columns, and the fourth cell of "| 4 | 5 | 6 | 7 |" must be dropped.
    const QString source
        = u"| a | *b* | c |\n|:--|:-:|--:|\n| 1 | `2` | [3](u) |\n| x |\n| 4 | 5 | 6 | 7 |\n"_qs;
    const Markup markup(source);
    ASSERT_EQ(markup.tables.size(), 1);
    const Markup::Table &table = markup.tables[0];
    using Alignment = Markup::Table::Alignment;
    EXPECT_EQ(table.alignments, (QList<Alignment> {Alignment::left, Alignment::center, Alignment::right}));
    // The table range stops before the final line break, hence the size minus one.
    EXPECT_EQ(table.range, (TextRange {0, source.size() - 1}));
    // The header line "| a | *b* | c |" is 15 units plus its line break, so the separator starts
    // at 16; "|:--|:-:|--:|" is 13 units long.
    EXPECT_EQ(table.separator, (TextRange {16, 13}));
    EXPECT_EQ(table.separatorSource.text, u"|:--|:-:|--:|");
    // The separator is kept apart from the rows, so four rows means the header plus three body
    // rows.
    ASSERT_EQ(table.rows.size(), 4);
    EXPECT_TRUE(table.rows[0].isHeader);
    EXPECT_FALSE(table.rows[1].isHeader);
    EXPECT_EQ(cellTexts(table),
        (QList<QStringList> {{u"a"_qs, u"b"_qs, u"c"_qs}, {u"1"_qs, u"2"_qs, u"3"_qs},
            {u"x"_qs, QString(), QString()}, {u"4"_qs, u"5"_qs, u"6"_qs}}));
    EXPECT_EQ(table.rows[0].cells[1], (QList<Markup::Table::Run> {{u"b"_qs, TextEmphasis::italic, false}}));
    EXPECT_EQ(table.rows[1].cells[1], (QList<Markup::Table::Run> {{u"2"_qs, TextEmphasis::code, false}}));
    // The third field of a run is true here, where the cell's text comes from a link; plain and
    // emphasised runs above carry false.
    EXPECT_EQ(table.rows[1].cells[2], (QList<Markup::Table::Run> {{u"3"_qs, TextEmphasis(), true}}));
    // Nothing inside a table is styled or hidden: it is drawn as a grid.
    EXPECT_TRUE(markup.styles.isEmpty());
    EXPECT_TRUE(markup.markers.isEmpty());
}

TEST(MarkdownPaperMarkupTable, keepsEscapedPipesInsideCells)
{
    // An escaped pipe stays inside its cell as a plain "|", and "<br>" in a cell becomes a line
    // break in the cell text; the raw column values keep the source markup unchanged.
    const QString source = u"| a \\| b | c |\n|---|---|\n| **x \\| y** | é<br>z |"_qs;
    const Markup markup(source);
    ASSERT_EQ(markup.tables.size(), 1);
    const Markup::Table &table = markup.tables[0];
    EXPECT_EQ(cellTexts(table), (QList<QStringList> {{u"a | b"_qs, u"c"_qs}, {u"x | y"_qs, u"é\nz"_qs}}));
    EXPECT_EQ(table.rows[1].cells[0].front().emphasis, TextEmphasis::bold);
    EXPECT_EQ(table.rows[0].source.cells.size(), 2);
    EXPECT_EQ(table.rows[1].source.columnValues(), (QStringList {u"**x \\| y**"_qs, u"é<br>z"_qs}));
}

// The second table has a header and a separator but no body rows, so its range ends with the
// separator line.
TEST(MarkdownPaperMarkupTable, findsTheHeaderOfATableThatInterruptsAParagraph)
{
    // The parser reports this header on the paragraph's line ("Prices:"); commands must never
    // rewrite that line.
    const QString source = u"Prices:\n| a | b |\n|---|:-:|\n| 1 | 2 |\n\nNotes:\n| x |\n|---|\n"_qs;
    const Markup markup(source);
    ASSERT_EQ(markup.tables.size(), 2);
    const Markup::Table &first = markup.tables[0];
    EXPECT_EQ(source.mid(first.rows[0].range.location, first.rows[0].range.length), u"| a | b |");
    EXPECT_EQ(first.rows[0].source.text, u"| a | b |");
    EXPECT_EQ(source.mid(first.separator.location, first.separator.length), u"|---|:-:|");
    EXPECT_EQ(source.mid(first.range.location, first.range.length), u"| a | b |\n|---|:-:|\n| 1 | 2 |");
    const Markup::Table &second = markup.tables[1];
    EXPECT_EQ(source.mid(second.range.location, second.range.length), u"| x |\n|---|");
    EXPECT_EQ(cellTexts(second), (QList<QStringList> {{u"x"_qs}}));
}

// Of the styles in the lines above the table, only the heading may be reported; the paragraph's
// code span, link and emphasis must not be styled anywhere.
TEST(MarkdownPaperMarkupTable, stylesNothingOutsideTheParagraphATableSplitsOff)
{
    // The parser gives the lines above a table's header a paragraph of their own with no place in
    // the text, and its links and emphasis places counted from the text's first line.
    const QString source = u"# Title\n\nIntro\n`[p]() *here*\n| x | y |\n|---|---|\n"_qs;
    EXPECT_EQ(styleDescriptions(Markup(source), source), QStringList {u"heading 1:# Title\n"_qs});
}

// A row's range includes its container prefix, while its source range and text skip it.
TEST(MarkdownPaperMarkupTable, readsRowsAfterTheirContainerPrefix)
{
    const QString source = u"> | a | b |\n> |---|---|\n> | 1 | 2 |\n\n- | p |\n  |---|\n  | 1 |\n"_qs;
    const Markup markup(source);
    ASSERT_EQ(markup.tables.size(), 2);
    const Markup::Table &quoted = markup.tables[0];
    // Each quoted line is 12 units, so the first body row starts at 24 and runs 11 units; without
    // "> " its source starts at 26 with length 9, and the separator's source at 14.
    EXPECT_EQ(quoted.rows[1].range, (TextRange {24, 11}));
    EXPECT_EQ(quoted.rows[1].source.range, (TextRange {26, 9}));
    EXPECT_EQ(quoted.separatorSource.range, (TextRange {14, 9}));
    const Markup::Table &listed = markup.tables[1];
    EXPECT_EQ(listed.rows[0].source.text, u"| p |");
    // The quoted table's lines and the blank line end at 37, where "- | p |" starts; the row range
    // begins at the list marker.
    EXPECT_EQ(listed.rows[0].range.location, 37);
    EXPECT_EQ(listed.rows[1].source.text, u"| 1 |");
    // The quote around the first table is still styled.
    EXPECT_EQ(styleDescriptions(markup, source).first(), u"quote:> | a | b |\n");
}

// An emoji counts as two units here, so "| 😀 | é |" is 10 long, the separator starts at 11 and the
// row with two emoji starts at 21 and is 12 long.
TEST(MarkdownPaperMarkupTable, countsRowPositionsInUtf16)
{
    const QString source = u"| 😀 | é |\n|---|---|\n| 😀😀 | b |"_qs;
    const Markup markup(source);
    ASSERT_EQ(markup.tables.size(), 1);
    const Markup::Table &table = markup.tables[0];
    EXPECT_EQ(table.rows[0].range, (TextRange {0, 10}));
    EXPECT_EQ(table.separator, (TextRange {11, 9}));
    EXPECT_EQ(table.rows[1].range, (TextRange {21, 12}));
    EXPECT_EQ(cellTexts(table)[1], (QStringList {u"😀😀"_qs, u"b"_qs}));
}

// Robustness ---------------------------------------------------------------------------------

namespace {

// What must hold for any scan, whatever the text: ranges inside the text, markers that never
// hide a line break (the paper would lose a line), one-unit replacements, checkboxes on their
// brackets, and the same answer when scanned again.
void expectSoundScan(const QString &source)
{
    // Built from the raw data pointer, this string owns its own copy, so a scan that changed the
    // shared source could not change the copy too.
    const QString original(source.constData(), source.size()); // a deep copy to compare with
    const Markup markup(source);
    EXPECT_EQ(source, original);
    // A range counts as inside when it starts at or after 0, has no negative length and ends at or
    // before the text's size; an empty range at the very end passes.
    auto inside = [&](TextRange range) {
        return range.location >= 0 && range.length >= 0 && range.end() <= source.size();
    };
    for (const Markup::StyledRange &styled : markup.styles) {
        ASSERT_TRUE(inside(styled.range));
        const auto *emphasis = std::get_if<Markup::Emphasis>(&styled.style);
        // Code spans are left out because their styles cover content without backticks; every
        // other emphasis must begin with one of "*", "_" or "~" and end with the same character.
        if (emphasis && emphasis->flags != TextEmphasis::code) {
            // Emphasis is styled with its delimiters.
            ASSERT_TRUE(QStringView(u"*_~").contains(source[styled.range.location]));
            ASSERT_EQ(source[styled.range.location], source[styled.range.end() - 1]);
        }
    }
    for (const Markup::Marker &marker : markup.markers) {
        ASSERT_TRUE(inside(marker.range));
        ASSERT_GT(marker.range.length, 0);
        // A replaced marker is always one unit long, and the source character it replaces must fit
        // its kind: a bullet sits on "-", "+" or "*", a quote bar on ">", and any other
        // replacement on "[".
        if (marker.replacement) {
            ASSERT_EQ(marker.range.length, 1);
            const QChar shown = source[marker.range.location];
            switch (*marker.replacement) {
            case Markup::bullet:
                ASSERT_TRUE(QStringView(u"-+*").contains(shown));
                break;
            case Markup::quoteBar:
                ASSERT_EQ(shown, u'>');
                break;
            default:
                ASSERT_EQ(shown, u'[');
            }
        }
        if (marker.inlineRange) {
            ASSERT_TRUE(inside(*marker.inlineRange));
        }
        const QStringView hidden = QStringView(source).mid(marker.range.location, marker.range.length);
        // A hidden line break would join two lines on the paper, so markers may hide nothing that
        // contains "\n" or "\r".
        ASSERT_FALSE(hidden.contains(u'\n') || hidden.contains(u'\r'))
            << "marker at " << marker.range.location << " hides a line break";
    }
    for (const Markup::TaskCheckbox &box : markup.checkboxes) {
        ASSERT_TRUE(inside(box.range));
        ASSERT_EQ(source[box.range.location], u'[');
        ASSERT_EQ(source[box.range.end() - 1], u']');
    }
    for (const Markup::Image &image : markup.images)
        ASSERT_TRUE(inside(image.range));
    for (const Markup::Table &table : markup.tables) {
        ASSERT_TRUE(inside(table.range));
        for (const Markup::Table::Row &row : table.rows) {
            ASSERT_TRUE(inside(row.range));
            // Every row, header or body, must hold exactly the table's column count of cells,
            // whatever the row had in the source.
            ASSERT_EQ(row.cells.size(), table.columnCount());
            ASSERT_EQ(
                QStringView(source).mid(row.source.range.location, row.source.range.length), row.source.text);
        }
    }
    // Scanning the same text again must give an equal markup, so the scan may depend on nothing
    // but the text.
    EXPECT_EQ(Markup(source), markup);
}

} // namespace

// Runs every Markdown file in the test data folder through the soundness check three times, with
// its original line endings, with CRLF and with bare CR.
TEST(MarkdownPaperMarkupRobustness, corpusScansSoundlyAndLeavesTheTextAlone)
{
    const QDir corpus(QStringLiteral(WENDLE_TEST_DATA "/paper"));
    const QStringList files = corpus.entryList({QStringLiteral("*.md")}, QDir::Files);
    // An empty folder fails the test here instead of letting it pass without checking anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        expectSoundScan(source);
        // The same document with Windows and old Mac line endings.
        QString crlf = source;
        crlf.replace(u'\n', u"\r\n"_qs);
        expectSoundScan(crlf);
        QString cr = source;
        cr.replace(u'\n', u'\r');
        expectSoundScan(cr);
    }
}

// Random documents of 1 to 39 fragments, because the upper bound of bounded() is exclusive.
TEST(MarkdownPaperMarkupRobustness, randomDocumentsScanSoundly)
{
    // Documents stitched from Markdown fragments reach the odd corners of the parser's positions:
    // delimiters that half match, containers that end mid-construct, lines of every ending.
    const QStringList fragments {
        u"*"_qs,
        u"**"_qs,
        u"_"_qs,
        u"~~"_qs,
        u"`"_qs,
        u"``"_qs,
        u"["_qs,
        u"]("_qs,
        u")"_qs,
        u"]"_qs,
        u"!["_qs,
        u"<"_qs,
        u">"_qs,
        u"> "_qs,
        u"- "_qs,
        u"1. "_qs,
        u"[ ] "_qs,
        u"[x] "_qs,
        u"# "_qs,
        u"#"_qs,
        u"\n"_qs,
        u"\n\n"_qs,
        u"\r\n"_qs,
        u"\r"_qs,
        u"|"_qs,
        u" | "_qs,
        u"---"_qs,
        u"|:-:|"_qs,
        u"==="_qs,
        u"```"_qs,
        u"~~~"_qs,
        u"    "_qs,
        u" "_qs,
        u"\t"_qs,
        u"word"_qs,
        u"é"_qs,
        u"😀"_qs,
        u"\\"_qs,
        u"www.a.com"_qs,
        u"a@b.co"_qs,
        u"http://x.y"_qs,
        u"[^1]"_qs,
        u"[^1]: "_qs,
        u"<br>"_qs,
        u"&amp;"_qs,
        QString(QChar(0)),
        QString(QChar(0xD800)),
    };
    // A fixed seed makes every round repeatable, so a failure shown by the trace can be rerun
    // exactly.
    QRandomGenerator random(61);
    for (int round = 0; round < 3000; ++round) {
        QString source;
        const int pieces = random.bounded(1, 40);
        for (int i = 0; i < pieces; ++i)
            source += fragments[random.bounded(int(fragments.size()))];
        SCOPED_TRACE(source.toStdString());
        expectSoundScan(source);
        // A failed ASSERT inside the helper only leaves the helper, so the loop checks for it and
        // stops at the first bad document instead of piling up thousands of failures.
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// Large or deeply nested inputs that must scan without running out of stack or time, each with a
// count that shows the scan reached the end.
TEST(MarkdownPaperMarkupRobustness, scansPathologicalInput)
{
    struct Input {
        const char *name;
        QString source;
        std::function<void(const Markup &)> check;
    };
    const QList<Input> inputs {
        {"ten thousand nested quotes", QString(u"> "_qs).repeated(10000) + u"deep *x*"_qs,
            [](const Markup &m) {
                // 10000 quote bars, one marker each, plus the two "*" delimiters of "*x*" gives
                // 10002.
                EXPECT_EQ(m.markers.size(), 10002); // each bar once, and the two emphasis delimiters
            }},
        {"ten thousand nested lists", QString(u"- "_qs).repeated(10000) + u"deep"_qs,
            [](const Markup &m) {
                ASSERT_FALSE(m.styles.isEmpty());
                // The last style belongs to the innermost item, whose depth must reach the full
                // 10000.
                EXPECT_EQ(std::get<Markup::List>(m.styles.last().style).depth, 10000);
            }},
        {"ten thousand lines of nested lists",
            []() -> QString {
                QString text;
                for (int i = 0; i < 2000; ++i)
                    text += QString(i * 2, u' ') + u"- item\n"_qs;
                return text;
            }(),
            [](const Markup &m) { EXPECT_EQ(m.styles.size(), 2000); }},
        {"one megabyte line", QString(u"word *em* "_qs).repeated(100000),
            [](const Markup &m) { EXPECT_EQ(m.styles.size(), 100000); }},
        {"one megabyte of blanks in a heading", u"# "_qs + QString(1 << 20, u' ') + u"#"_qs,
            [](const Markup &m) { EXPECT_EQ(m.styles.size(), 1); }},
        {"hundred thousand links", QString(u"[a](b) "_qs).repeated(100000),
            [](const Markup &m) { EXPECT_EQ(m.styles.size(), 100000); }},
        {"hundred thousand bare links", QString(u"a@b.com www.x.org\n\n"_qs).repeated(50000),
            [](const Markup &m) { EXPECT_EQ(m.styles.size(), 100000); }},
        {"two thousand columns",
            []() -> QString {
                // A header of 2000 cells, a separator of 2000 columns and one body row, built as
                // "|" followed by repeated cells.
                return u"|"_qs + QString(u" h |"_qs).repeated(2000) + u"\n|"_qs
                    + QString(u"---|"_qs).repeated(2000) + u"\n|"_qs + QString(u" c |"_qs).repeated(2000)
                    + u"\n"_qs;
            }(),
            [](const Markup &m) {
                ASSERT_EQ(m.tables.size(), 1);
                EXPECT_EQ(m.tables[0].columnCount(), 2000);
            }},
        {"fifty thousand rows", u"| a | b |\n|---|---|\n"_qs + QString(u"| 1 | 2 |\n"_qs).repeated(50000),
            [](const Markup &m) {
                ASSERT_EQ(m.tables.size(), 1);
                // 50000 body rows plus the header row gives 50001.
                EXPECT_EQ(m.tables[0].rows.size(), 50001);
            }},
        {"thousands of nested emphasis delimiters", QString(5000, u'*') + u"a"_qs + QString(5000, u'*'),
            [](const Markup &m) { EXPECT_FALSE(m.styles.isEmpty()); }},
        {"NUL bytes and lone surrogates",
            []() -> QString {
                QString text;
                for (int i = 0; i < 20000; ++i)
                    text += QChar(0) + u"*a* "_qs + QChar(0xD83D) + u"`b`\n"_qs + QChar(0xDE00);
                return text;
            }(),
            [](const Markup &m) { EXPECT_EQ(m.styles.size(), 40000); }},
    };
    for (const Input &input : inputs) {
        SCOPED_TRACE(input.name);
        const Markup markup(input.source);
        input.check(markup);
    }
}

// Each block must list the footnotes it refers to, as keys made from their labels.
TEST(MarkdownPaperMarkup, listsTheFootnotesEachBlockRefersTo)
{
    using Labels = MarkdownReferenceLabels;
    // The keys are sorted on both sides so the comparison ignores the order in which the scan
    // records them.
    const auto keys = [](const QStringList &labels) {
        QList<quint64> found = Labels::keys(labels);
        std::sort(found.begin(), found.end());
        return found;
    };
    struct Case {
        const char *name;
        QString text;
        QList<QStringList> perBlock; // the footnotes referred to, block by block
    };
    const Case cases[] = {
        // Numbered by first reference, not by where they are defined; case folded.
        {"references in another order than the definitions",
            u"A [^b] and [^A] and [^b].\n\nPlain [^zz].\n\n[^a]: One *x*.\n\n[^b]: Two.\n\n[^c]: Unused.\n"_qs,
            {{u"^a"_qs, u"^b"_qs}, {}, {}, {}}},
        // "[^1][a]" is a link once "a" is defined; in code it is no reference at all.
        {"a link and code", u"See [^1][a], `[^1]`.\n\nThen [^1].\n\n[a]: /a\n\n[^1]: Note.\n"_qs,
            {{}, {u"^1"_qs}, {}}},
        {"a footnote referring to another", u"A [^1].\n\n[^1]: See [^2].\n\n[^2]: Two.\n"_qs,
            {{u"^1"_qs}, {u"^2"_qs}, {}}},
        {"a definition inside a list", u"- item [^n]\n\n  [^n]: In the list.\n"_qs, {{u"^n"_qs}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Markup markup(c.text);
        // The block count is checked first, since the per-block loop below indexes both lists by
        // the expected count.
        ASSERT_EQ(markup.blocks.size(), c.perBlock.size());
        for (qsizetype i = 0; i < c.perBlock.size(); ++i)
            EXPECT_EQ(markup.blocks[i].refersTo, keys(c.perBlock[i])) << "block " << i;
    }
}
