/*
 * Tests MarkdownShortcut's two entry points: match, which looks at the text and a caret position
 * and reports the delimiter pair that the character just before the caret closes, and scan, which
 * walks a range and hands every pair it finds to a callback. Fixture strings mark the caret with a
 * sign that typed() removes, giving the text and caret index passed to match. shortcut() builds
 * expected values from the outer range, the content range and the emphasis, and PrintTo makes
 * failures readable. Table-driven suites cover pairing, flanking, escapes, code spans, links,
 * lines and HTML tags. Plain tests cover impossible caret positions, clipping of scan ranges and
 * long pathological lines.
 */
#include "MarkdownShortcut.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <ostream>

// gtest uses this overload when an EXPECT_EQ on a MarkdownShortcut (or an optional or list of
// them) fails. It prints both ranges as location+length and the raw emphasis value.
void PrintTo(const MarkdownShortcut &s, std::ostream *os)
{
    *os << "{range " << s.range.location << "+" << s.range.length << ", content " << s.contentRange.location
        << "+" << s.contentRange.length << ", emphasis " << s.emphasis.rawValue << "}";
}

namespace {

// Fixtures mark the caret with "‸"; it is removed before the text is used.
struct Typed {
    QString text;
    // Everything before the marker is unchanged by the removal, so the marker's index is also the
    // caret position in the stripped text. It is -1 when the fixture has no marker.
    qsizetype caret;
};

Typed typed(const char16_t *marked)
{
    QString text = QString::fromUtf16(marked);
    // indexOf counts UTF-16 code units, so the caret is in the same units as every range the tests
    // expect.
    const qsizetype caret = text.indexOf(u'‸');
    if (caret >= 0)
        text.remove(caret, 1);
    return {text, caret};
}

constexpr TextEmphasis bold = TextEmphasis::bold;
constexpr TextEmphasis italic = TextEmphasis::italic;
constexpr TextEmphasis strike = TextEmphasis::strikethrough;
constexpr TextEmphasis code = TextEmphasis::code;

// The arguments are the span covering the delimiters, then the span between them, then the
// emphasis. For "say *a*", shortcut(4, 3, 5, 1, italic) means "*a*" starts at 4 with length 3, and
// the content "a" starts at 5 with length 1.
MarkdownShortcut shortcut(qsizetype location, qsizetype length, qsizetype contentLocation,
    qsizetype contentLength, TextEmphasis emphasis)
{
    return {{location, length}, {contentLocation, contentLength}, emphasis};
}

// Keystroke match
// ---------------------------------------------------------------------------------

struct MatchCase {
    const char *name;
    const char16_t *text;
    std::optional<MarkdownShortcut> expected;
};

class MatchesKeystroke : public testing::TestWithParam<MatchCase> { };

// The caret sits right after the last typed character. match must return exactly the expected
// pair, or nullopt when that character closes nothing.
TEST_P(MatchesKeystroke, completedByTheTypedDelimiter)
{
    const MatchCase &c = GetParam();
    const Typed t = typed(c.text);
    EXPECT_EQ(MarkdownShortcut::match(t.text, t.caret), c.expected);
}

// The name of each case becomes its gtest parameter name, so names must be unique identifiers.
// Traced examples: "***a***" gives one span 0+7 with content 3+1 and both bold and italic.
// "foo**bar**" pairs inside a word as 3+7 with content 5+3, but the same shape with underscores
// gives nothing. In "`a *b*`" the backticks win, and the content 1+5 includes the asterisks.
INSTANTIATE_TEST_SUITE_P(MarkdownShortcut, MatchesKeystroke,
    testing::Values(
        // Pairs and their emphasis.
        MatchCase {"italicAsterisk", u"say *a*‸", shortcut(4, 3, 5, 1, italic)},
        MatchCase {"italicUnderscore", u"_word_‸", shortcut(0, 6, 1, 4, italic)},
        MatchCase {"boldAfterItalic", u"*a* **b**‸", shortcut(4, 5, 6, 1, bold)},
        MatchCase {"boldUnderscore", u"__b__‸", shortcut(0, 5, 2, 1, bold)},
        MatchCase {"boldItalic", u"***a***‸", shortcut(0, 7, 3, 1, bold | italic)},
        MatchCase {"strikethrough", u"~~gone~~‸", shortcut(0, 8, 2, 4, strike)},
        MatchCase {"singleTildeIsNothing", u"~a~‸", std::nullopt},
        MatchCase {"tripleTildeIsNothing", u"~~~a~~~‸", std::nullopt},
        MatchCase {"fourAsterisksAreNothing", u"****a****‸", std::nullopt},
        MatchCase {"runsPairOnlyWithTheSameText", u"*a**‸", std::nullopt},
        MatchCase {"runNotYetEnded", u"**a*‸*", std::nullopt},
        MatchCase {"notADelimiter", u"*a*b‸", std::nullopt}, MatchCase {"lonelyOpener", u"**‸", std::nullopt},
        // Flanking: spaces, punctuation and words around the runs.
        MatchCase {"asteriskBetweenSpacesIsInert", u"2 * 3 *x*‸", shortcut(6, 3, 7, 1, italic)},
        MatchCase {"closerAfterSpaceDoesNotClose", u"*a *‸", std::nullopt},
        MatchCase {"intrawordAsterisks", u"foo**bar**‸", shortcut(3, 7, 5, 3, bold)},
        MatchCase {"intrawordUnderscores", u"foo__bar__‸", std::nullopt},
        MatchCase {"snakeCaseInsideItalic", u"_snake_case_‸", shortcut(0, 12, 1, 10, italic)},
        MatchCase {"snakeCaseAlone", u"snake_case_‸", std::nullopt},
        MatchCase {"underscoreInsideParentheses", u"(_a_‸)", shortcut(1, 3, 2, 1, italic)},
        MatchCase {"underscoreBeforePunctuation", u"_a_‸.", shortcut(0, 3, 1, 1, italic)},
        MatchCase {"boldOpeningAfterWordBeforePunctuation", u"a**\"b\"**‸", std::nullopt},
        MatchCase {"boldOpeningAtLineStartBeforePunctuation", u"**\"b\"**‸", shortcut(0, 7, 2, 3, bold)},
        MatchCase {"boldClosingAfterPunctuationBeforeWord", u"**foo.**‸bar", std::nullopt},
        MatchCase {"boldClosingAfterPunctuationBeforeSpace", u"**foo.**‸ bar", shortcut(0, 8, 2, 4, bold)},
        MatchCase {"unicodeSpaceBeforeOpener", u"a\u00a0*b*‸", shortcut(2, 3, 3, 1, italic)},
        MatchCase {"symbolBeforeOpenerCountsAsPunctuation", u"a😀*b*‸", shortcut(3, 3, 4, 1, italic)},
        MatchCase {"wordBeforeOpenerFollowedBySymbol", u"a*😀*‸", std::nullopt},
        MatchCase {"loneSurrogateIsAWordCharacter", u"\xD800*a*‸", shortcut(1, 3, 2, 1, italic)},
        // Escapes.
        MatchCase {"escapedOpener", u"\\*a*‸", std::nullopt},
        MatchCase {"escapedBackslashThenOpener", u"\\\\*a*‸", shortcut(2, 3, 3, 1, italic)},
        MatchCase {"escapedCloser", u"*a\\*‸", std::nullopt},
        MatchCase {"escapedFirstOfRun", u"\\**a*‸", shortcut(2, 3, 3, 1, italic)},
        // Code spans.
        MatchCase {"codeSpan", u"`x`‸", shortcut(0, 3, 1, 1, code)},
        MatchCase {"asterisksInsideCodeSpan", u"`a *b*‸", std::nullopt},
        MatchCase {"codeSpanAroundAsterisks", u"`a *b*`‸", shortcut(0, 7, 1, 5, code)},
        MatchCase {"doubleBacktickHoldsSingle", u"``a`b``‸", shortcut(0, 7, 2, 3, code)},
        MatchCase {"longerRunDoesNotClose", u"`a``‸", std::nullopt},
        MatchCase {"shorterRunDoesNotClose", u"``a`‸", std::nullopt},
        MatchCase {"backslashInsideCodeSpanIsLiteral", u"`a\\`‸", shortcut(0, 4, 1, 2, code)},
        MatchCase {"escapedBacktickOpensNothing", u"\\`a`‸", std::nullopt},
        // Links are not emphasis context.
        MatchCase {"emphasisAfterLink", u"[*a*](*b*) *c*‸", shortcut(11, 3, 12, 1, italic)},
        MatchCase {"closingInsideLinkText", u"[*a*‸", std::nullopt},
        MatchCase {"nestedBracketsSkipped", u"[a [*b*] c] *d*‸", shortcut(12, 3, 13, 1, italic)},
        // Lines.
        MatchCase {"onlyTheCurrentLine", u"*a\n*b*‸", shortcut(3, 3, 4, 1, italic)},
        MatchCase {"openerOnEarlierLineIgnored", u"*a\nb*‸", std::nullopt},
        MatchCase {"indentedByTab", u"\t**bold**‸", std::nullopt},
        MatchCase {"indentedByFourSpaces", u"    **bold**‸", std::nullopt},
        MatchCase {"threeSpacesStillMatch", u"   **bold**‸", shortcut(3, 8, 5, 4, bold)},
        MatchCase {
            "indentedCodeOnEarlierLineDoesNotMatter", u"    code\n**b**‸", shortcut(9, 5, 11, 1, bold)},
        MatchCase {"htmlTagsNotReadWhileTyping", u"<em>a</em> *b*‸", shortcut(11, 3, 12, 1, italic)}),
    [](const auto &info) { return std::string(info.param.name); });

// Only position 3, just after the closing asterisk of "*a*", could match. Position -1, 0, 2 (after
// the letter), 4 and 1000 (past the end) must all give nothing, and so must an empty string at 0
// or 1.
TEST(MarkdownShortcut, matchNeedsATypedDelimiterBeforeTheCaret)
{
    const QString text = QStringLiteral("*a*");
    for (const qsizetype position :
        {qsizetype(-1), qsizetype(0), qsizetype(2), qsizetype(4), qsizetype(1000)})
        EXPECT_FALSE(MarkdownShortcut::match(text, position).has_value()) << position;
    EXPECT_FALSE(MarkdownShortcut::match(QString(), 0).has_value());
    EXPECT_FALSE(MarkdownShortcut::match(QString(), 1).has_value());
}

// Scanning a range
// ------------------------------------------------------------------------------

QList<MarkdownShortcut> scanAll(const QString &text, bool importing, TextRange range)
{
    // Pairs are appended in the order scan reports them, so the comparisons below also check
    // reporting order.
    QList<MarkdownShortcut> found;
    // The callback captures found by reference, so only reports made before scan returns end up in
    // the list.
    MarkdownShortcut::scan(text, range, importing, [&](const MarkdownShortcut &s) { found.append(s); });
    return found;
}

QList<MarkdownShortcut> scanAll(const QString &text, bool importing)
{
    // Scans the whole text, from 0 to size().
    return scanAll(text, importing, {0, text.size()});
}

struct ScanCase {
    const char *name;
    const char16_t *text;
    bool importing;
    QList<MarkdownShortcut> expected;
};

class ScansRange : public testing::TestWithParam<ScanCase> { };

// Pairs are reported as their closers are reached, so a pair nested inside another comes before
// the one around it.
TEST_P(ScansRange, inClosingOrder)
{
    const ScanCase &c = GetParam();
    EXPECT_EQ(scanAll(QString::fromUtf16(c.text), c.importing), c.expected);
}

// In "*a **b** c*" the bold closer ends at 8, before the italic closer at 10, so bold 3+5 is
// reported first. With importing set, the tags em, strong, u and del pair in any letter case. For
// example, "<EM>word</Em>" gives span 0+13 with content 4+4. A tag with attributes or inner spaces
// pairs with nothing. An unclosed backtick, bracket or '<' ends the scan, and only pairs closed
// before it are reported.
INSTANTIATE_TEST_SUITE_P(MarkdownShortcut, ScansRange,
    testing::Values(ScanCase {"nestedReportedByClosing", u"*a **b** c*", false,
                        {shortcut(3, 5, 5, 1, bold), shortcut(0, 11, 1, 9, italic)}},
        ScanCase {"everyKind", u"**b** _i_ ~~s~~ `c`", false,
            {shortcut(0, 5, 2, 1, bold), shortcut(6, 3, 7, 1, italic), shortcut(10, 5, 12, 1, strike),
                shortcut(16, 3, 17, 1, code)}},
        ScanCase {"latestOpenerPairsFirst", u"*a *b* c*", false,
            {shortcut(3, 3, 4, 1, italic), shortcut(0, 9, 1, 7, italic)}},
        ScanCase {"snakeCaseGivesNothing", u"snake_case_name and more_words_here", false, {}},
        ScanCase {"doubleBackticksCloseDoubleBackticks", u"`` `` `x`", false,
            {shortcut(0, 5, 2, 1, code), shortcut(6, 3, 7, 1, code)}},
        ScanCase {"unclosedCodeSpanSwallowsTheRest", u"`a *b*", false, {}},
        ScanCase {"unclosedLinkEndsTheScan", u"*a* [b *c*", false, {shortcut(0, 3, 1, 1, italic)}},
        ScanCase {"linkWithoutClosedDestination", u"[a](b *c*", false, {shortcut(6, 3, 7, 1, italic)}},
        ScanCase {"escapedBracketIsText", u"\\[*a*]", false, {shortcut(2, 3, 3, 1, italic)}},
        ScanCase {"htmlTagsWhenImporting", u"<EM>word</Em> <strong>b</strong> <u>u</u> <del>d</del>", true,
            {shortcut(0, 13, 4, 4, italic), shortcut(14, 18, 22, 1, bold),
                shortcut(33, 8, 36, 1, TextEmphasis::underline), shortcut(42, 12, 47, 1, strike)}},
        ScanCase {"htmlTagsIgnoredWhenTyping", u"<em>word</em>", false, {}},
        ScanCase {"tagWithAttributeIgnored", u"<em class=\"x\">w</em>", true, {}},
        ScanCase {"tagWithSpaceIgnored", u"<em >w</em >", true, {}},
        ScanCase {"otherTagsIgnored", u"<b>w</b> <i>x</i>", true, {}},
        ScanCase {"emptyTagPairConsumesOpener", u"<em></em>x</em>", true, {}},
        ScanCase {"tagsAndMarkdownNest", u"<em>*a*</em>", true,
            {shortcut(4, 3, 5, 1, italic), shortcut(0, 12, 4, 3, italic)}},
        ScanCase {"lessThanWithoutGreaterEndsScan", u"*a* <x *c*", true, {shortcut(0, 3, 1, 1, italic)}},
        ScanCase {"sameTextScannedWithoutTags", u"*a* <x *c*", false,
            {shortcut(0, 3, 1, 1, italic), shortcut(7, 3, 8, 1, italic)}},
        ScanCase {"lessThanBeforeDigitIsText", u"1 <2 *c*", true, {shortcut(5, 3, 6, 1, italic)}},
        ScanCase {"escapedLessThanIsText", u"\\<x *c*", true, {shortcut(4, 3, 5, 1, italic)}},
        ScanCase {"codeSpanHidesTags", u"`<em>`x</em>", true, {shortcut(0, 6, 1, 4, code)}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MarkdownShortcut, scanStaysInsideItsRange)
{
    // Positions are: backslash 0, "*a*" at 1 to 3, "*b*" at 5 to 7, "*c*" at 9 to 11. The text
    // length is 12.
    const QString text = QStringLiteral("\\*a* *b* *c*");
    // Escapes are counted only within the range, so the backslash before it does
    // not count.
    EXPECT_EQ(scanAll(text, false, {1, 3}), (QList<MarkdownShortcut> {shortcut(1, 3, 2, 1, italic)}));
    // A range of three code units starting at 5 holds only "*b*", so only that pair is reported.
    EXPECT_EQ(scanAll(text, false, {5, 3}), (QList<MarkdownShortcut> {shortcut(5, 3, 6, 1, italic)}));
    // A range reaching outside the text is clipped to it.
    EXPECT_EQ(scanAll(text, false, {-50, 1000}), scanAll(text, false));
    // Adding this length to 4 would overflow qsizetype, yet the range must still end at the text
    // end, 4+8=12.
    EXPECT_EQ(scanAll(text, false, {4, std::numeric_limits<qsizetype>::max()}), scanAll(text, false, {4, 8}));
    // Even after adding 20, a range starting at the smallest qsizetype ends far below 0, so it
    // covers no text at all.
    EXPECT_EQ(scanAll(text, false, {std::numeric_limits<qsizetype>::min(), 20}).size(), 0);
    // A range that starts at the text end covers nothing. A negative length on the next line
    // covers nothing either.
    EXPECT_TRUE(scanAll(text, false, {12, 5}).isEmpty());
    EXPECT_TRUE(scanAll(text, false, {3, -2}).isEmpty());
    EXPECT_TRUE(scanAll(QString(), true).isEmpty());
}

// Only results are asserted, but lines of 100000 code units are long enough that work growing with
// the square of the line length would show.
TEST(MarkdownShortcut, longLinesStayLinear)
{
    QString pairs;
    for (int i = 0; i < 25000; ++i)
        pairs += QStringLiteral("*a* ");
    // Dropping the final space makes the text end on the last closer, so match at size() sees it.
    pairs.chop(1);
    EXPECT_EQ(scanAll(pairs, false).size(), 25000);
    const auto last = MarkdownShortcut::match(pairs, pairs.size());
    ASSERT_TRUE(last.has_value());
    // The text ends "*a*", so the last content "a" sits at size()-2 with length 1.
    EXPECT_EQ(last->contentRange, (TextRange {pairs.size() - 2, 1}));

    // Runs that never pair, brackets that never close, tags that never end.
    for (const QString &line : {QString(100000, u'*'), QString(100000, u'['), QString(100000, u'`'),
             QString(QString(50000, u'<') + QString(50000, u'a')), QStringLiteral("_a").repeated(50000),
             QStringLiteral("\\*").repeated(50000), QString(100000, QChar(0xD800))}) {
        // Every line here is either unpaired runs, brackets that never close, backticks, '<' that
        // never meets '>', escapes or lone surrogates. Neither scan with tags enabled nor match at
        // the end may find a pair.
        EXPECT_TRUE(scanAll(line, true).isEmpty());
        EXPECT_FALSE(MarkdownShortcut::match(line, line.size()).has_value());
    }
}

} // namespace
