/*
 * Tests the Page model: how it validates formatting runs against its text, how it normalises dates
 * and titles, and what it derives from the text (titles, export names, previews, word and
 * character counts). Most tests are parameterised, with one case struct per feature. Every page
 * comes from pageWith, which fixes the id and creation date, so two pages differ only in text,
 * runs or a title set later. The PrintTo overloads make gtest print failures and test names
 * readably. The last test checks that the derived values do not change when many threads compute
 * them at once.
 */
#include "Page.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <limits>
#include <ostream>
#include <thread>
#include <vector>

// Lets gtest print a failing run as (location, length, raw emphasis bits) instead of raw bytes.
static void PrintTo(const TextFormatRun &run, std::ostream *os)
{
    *os << "(" << run.location << ", " << run.length << ", " << run.emphasis.rawValue << ")";
}

// Lets gtest print QString values in quotes as readable text.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Runs = QList<TextFormatRun>;
using Json = nlohmann::ordered_json;

// The 64-bit extremes feed the overflow cases, where location plus length would wrap if computed
// naively.
constexpr std::int64_t maxInt = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t minInt = std::numeric_limits<std::int64_t>::min();
const TextEmphasis bold = TextEmphasis::bold;
const TextEmphasis italic = TextEmphasis::italic;

// A fixed id, so equality checks between separately built pages can succeed.
const QUuid pageId = QUuid::fromString(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
// Created in UTC, so it compares equal to a local time that Page has converted to UTC.
const QDateTime created(QDate(2024, 1, 31), QTime(17, 45, 2), Qt::UTC);

// Leaves the modification date unset; the defaults test shows it then equals the creation date.
Page pageWith(const QString &text, const Runs &runs = {})
{
    return Page(pageId, created, std::nullopt, text, runs);
}

// "a", U+1F600 as the pair D83D DE00, "b": the low half sits at index 2.
const QString emojiText = QString::fromUtf16(u"a\U0001F600b");

// One validation case: name is the test name, given is what the page receives, kept is what
// validation must leave.
struct ValidationCase {
    const char *name;
    QString text;
    Runs given;
    Runs kept;
};

// Prints only the case name, so failure messages stay short.
void PrintTo(const ValidationCase &c, std::ostream *os)
{
    *os << c.name;
}

class RunValidation : public testing::TestWithParam<ValidationCase> { };

// All three ways runs reach a page must agree: the static validator, the constructor and
// setFormatting.
TEST_P(RunValidation, keepsOnlyTheRunsThatFit)
{
    const ValidationCase &c = GetParam();
    EXPECT_EQ(Page::validated(c.given, c.text), c.kept);
    EXPECT_EQ(pageWith(c.text, c.given).formatting(), c.kept);

    Page page = pageWith(c.text);
    page.setFormatting(c.given);
    EXPECT_EQ(page.formatting(), c.kept);
}

// Taken together the cases fix the rules: runs are sorted by location; a run that overlaps the
// last kept run is dropped whole, while touching runs stay separate; emphasis is masked to known
// flags, so 33 keeps only bold, and a run left with no flags goes; a run must have positive length
// and lie inside the text; it must not split a surrogate pair. With emojiText, {0, 2} ends between
// the pair's halves and {2, 2} starts on the low half, so both go, while {1, 2} covers the pair
// and is kept.
INSTANTIATE_TEST_SUITE_P(Page, RunValidation,
    testing::Values(ValidationCase {"overlappingLaterRunDroppedWhole", QStringLiteral("Hello world"),
                        {{0, 5, bold}, {3, 4, italic}}, {{0, 5, bold}}},
        ValidationCase {"sortedByLocation", QStringLiteral("Hello world"), {{6, 5, italic}, {0, 5, bold}},
            {{0, 5, bold}, {6, 5, italic}}},
        ValidationCase {"sameLocationKeepsTheFirstGiven", QStringLiteral("Hello world"),
            {{0, 3, italic}, {0, 5, bold}}, {{0, 3, italic}}},
        ValidationCase {"adjacentRunsStaySeparate", QStringLiteral("Hello world"),
            {{0, 5, bold}, {5, 6, bold}}, {{0, 5, bold}, {5, 6, bold}}},
        ValidationCase {"unknownFlagAloneDropped", QStringLiteral("Hello"), {{0, 5, TextEmphasis(32)}}, {}},
        ValidationCase {
            "unknownFlagMaskedAway", QStringLiteral("Hello"), {{0, 5, TextEmphasis(33)}}, {{0, 5, bold}}},
        ValidationCase {"negativeEmphasisMasked", QStringLiteral("Hello"), {{0, 5, TextEmphasis(-1)}},
            {{0, 5, TextEmphasis::known}}},
        ValidationCase {"emptyEmphasisDropped", QStringLiteral("Hello"), {{0, 5, TextEmphasis()}}, {}},
        ValidationCase {"endingAtTheEndKept", QStringLiteral("Hello"), {{1, 4, bold}}, {{1, 4, bold}}},
        ValidationCase {"endingPastTheEndDropped", QStringLiteral("Hello"), {{1, 5, bold}}, {}},
        ValidationCase {"startingAtTheEndDropped", QStringLiteral("Hello"), {{5, 1, bold}}, {}},
        ValidationCase {"emptyRunDropped", QStringLiteral("Hello"), {{1, 0, bold}}, {}},
        ValidationCase {"negativeLengthDropped", QStringLiteral("Hello"), {{3, -2, bold}}, {}},
        ValidationCase {"negativeLocationDropped", QStringLiteral("Hello"), {{-1, 3, bold}}, {}},
        ValidationCase {"anyRunOnEmptyTextDropped", QString(), {{0, 1, bold}, {0, 0, bold}}, {}},
        // A dropped run does not move the cursor, so a run inside it can still be kept.
        ValidationCase {"droppedRunLeavesRoomBehind", QStringLiteral("Hello"), {{0, 9, bold}, {1, 2, italic}},
            {{1, 2, italic}}},
        ValidationCase {"startingOnALowSurrogateDropped", emojiText, {{2, 2, bold}}, {}},
        ValidationCase {"endingBeforeALowSurrogateDropped", emojiText, {{0, 2, bold}}, {}},
        ValidationCase {"coveringTheWholePairKept", emojiText, {{1, 2, bold}, {3, 1, italic}},
            {{1, 2, bold}, {3, 1, italic}}},
        ValidationCase {"endingAfterThePairKept", emojiText, {{0, 3, bold}}, {{0, 3, bold}}},
        // Lengths whose end overflows a 64-bit integer must be rejected, not wrapped around.
        ValidationCase {"hugeLengthDropped", QStringLiteral("Hello"), {{1, maxInt, bold}, {2, 2, italic}},
            {{2, 2, italic}}},
        ValidationCase {"hugeLengthFromZeroDropped", QStringLiteral("Hello"), {{0, maxInt, bold}}, {}},
        ValidationCase {
            "hugeLocationDropped", QStringLiteral("Hello"), {{maxInt, 1, bold}, {maxInt, maxInt, bold}}, {}},
        ValidationCase {"smallestLocationDropped", QStringLiteral("Hello"),
            {{minInt, maxInt, bold}, {0, 1, italic}}, {{0, 1, italic}}},
        ValidationCase {"smallestLengthDropped", QStringLiteral("Hello"), {{1, minInt, bold}}, {}}),
    [](const testing::TestParamInfo<ValidationCase> &info) { return std::string(info.param.name); });

// Runs belong to the text they were made for, so replacing the text clears them.
TEST(Page, discardsRunsWhenTheTextChanges)
{
    // Both runs fit the eleven code units of "Hello world".
    Page page = pageWith(QStringLiteral("Hello world"), {{0, 5, bold}, {6, 5, italic}});
    // After this the page must equal one built directly with the new text and no runs.
    page.setText(QStringLiteral("Hi there"));
    EXPECT_TRUE(page.formatting().isEmpty());
    EXPECT_EQ(page, pageWith(QStringLiteral("Hi there")));

    // Runs are checked against the new text of 8 code units: {6, 5} would end at 11, so only {0,
    // 5} stays.
    page.setFormatting({{0, 5, bold}, {6, 5, italic}});
    EXPECT_EQ(page.formatting(), Runs({{0, 5, bold}}));
}

TEST(Page, buildsWithDefaultsAndKeepsDatesInUtc)
{
    // 19:45:02 at UTC+2 is the same instant as 17:45:02 UTC, the value of created.
    const QDateTime local(QDate(2024, 1, 31), QTime(19, 45, 2), QTimeZone(2 * 3600));
    const Page page(pageId, local);
    EXPECT_EQ(page.createdAt(), created);
    // The stored value must be converted to UTC, not only equal to it as an instant.
    EXPECT_EQ(page.createdAt().timeSpec(), Qt::UTC);
    // When no modification date is given, it falls back to the creation date.
    EXPECT_EQ(page.modifiedAt(), created);
    EXPECT_FALSE(page.privateTitle().has_value());
    EXPECT_TRUE(page.text().isEmpty());

    const QDateTime later = created.addSecs(60);
    EXPECT_EQ(Page(pageId, created, later).modifiedAt(), later);
}

// Changing any one of id, creation date, modification date, text, runs or private title must make
// pages unequal.
TEST(Page, comparesEveryStoredField)
{
    const Page base = pageWith(QStringLiteral("Hello"), {{0, 5, bold}});
    EXPECT_EQ(base, pageWith(QStringLiteral("Hello"), {{0, 5, bold}}));

    EXPECT_NE(
        base, Page(QUuid::createUuid(), created, std::nullopt, QStringLiteral("Hello"), {{0, 5, bold}}));
    // The creation date moves while the modification date stays at the old creation time, so only
    // the creation date differs.
    EXPECT_NE(base, Page(pageId, created.addSecs(1), created, QStringLiteral("Hello"), {{0, 5, bold}}));
    EXPECT_NE(base, Page(pageId, created, created.addSecs(1), QStringLiteral("Hello"), {{0, 5, bold}}));
    EXPECT_NE(base, pageWith(QStringLiteral("Hellp"), {{0, 5, bold}}));
    EXPECT_NE(base, pageWith(QStringLiteral("Hello"), {{0, 5, italic}}));
    // Runs that all fail leave no list at all, the same as a page made without runs.
    EXPECT_EQ(pageWith(QStringLiteral("Hello"), {{4, 9, bold}}), pageWith(QStringLiteral("Hello")));

    // Setting a title that is only white space clears it, so the page equals base again.
    Page titled = base;
    titled.setPrivateTitle(QStringLiteral("Title"));
    EXPECT_NE(base, titled);
    titled.setPrivateTitle(QStringLiteral("  \n "));
    EXPECT_EQ(base, titled);
}

// One title case: title is what both openingLineTitle and title return when no private title is
// set; exportName is the file-name form.
struct TitleCase {
    const char *name;
    QString text;
    QString title;
    QString exportName;
};

void PrintTo(const TitleCase &c, std::ostream *os)
{
    *os << c.name;
}

class Titles : public testing::TestWithParam<TitleCase> { };

TEST_P(Titles, comeFromTheFirstNonBlankLine)
{
    const TitleCase &c = GetParam();
    const Page page = pageWith(c.text);
    EXPECT_EQ(page.openingLineTitle(), c.title);
    EXPECT_EQ(page.title(), c.title);
    EXPECT_EQ(page.exportName(), c.exportName);
}

// Fallback used both for text with no non-blank line and for an export name trimmed to nothing, as
// in "....".
const QString untitled = QStringLiteral("Untitled letter");
const QString thumbsUp = QString::fromUtf16(u"\U0001F44D\U0001F3FD"); // one cluster, four code units

// In nameCutAfterTrimming, ". " plus 70 y is cut to 64 characters, ". " plus 62 y; trimming the
// name then leaves 62 y.
INSTANTIATE_TEST_SUITE_P(Page, Titles,
    testing::Values(TitleCase {"empty", QString(), untitled, untitled},
        TitleCase {"blankLines", QStringLiteral("\n  \n\t\r\n"), untitled, untitled},
        TitleCase {"thirdLine", QStringLiteral("\n\n  My trip: day 1/2?\nNext"),
            QStringLiteral("My trip: day 1/2?"), QStringLiteral("My trip- day 1-2-")},
        TitleCase {"everyKindOfNewline",
            QString::fromUtf16(u"\u000B\u000C\u0085\u2028\u2029\r\n\u00A0 Title \u2028Next"),
            QStringLiteral("Title"), QStringLiteral("Title")},
        TitleCase {"everyForbiddenCharacter", QStringLiteral("a/b\\c:d?e%f*g|h\"i<j>k\tl"),
            QStringLiteral("a/b\\c:d?e%f*g|h\"i<j>k\tl"), QStringLiteral("a-b-c-d-e-f-g-h-i-j-k-l")},
        TitleCase {"fullStopsTrimmedFromTheName", QStringLiteral("...Hello. ."),
            QStringLiteral("...Hello. ."), QStringLiteral("Hello")},
        TitleCase {"onlyFullStops", QStringLiteral("...."), QStringLiteral("...."), untitled},
        TitleCase {"longLineCut", QString(100, QLatin1Char('x')), QString(64, QLatin1Char('x')),
            QString(64, QLatin1Char('x'))},
        TitleCase {"cutCountsCharactersNotCodeUnits", thumbsUp.repeated(70), thumbsUp.repeated(64),
            thumbsUp.repeated(64)},
        // Trimming the name can only shorten it: the cut applies to what is left.
        TitleCase {"nameCutAfterTrimming", QStringLiteral(". ") + QString(70, QLatin1Char('y')),
            QStringLiteral(". ") + QString(62, QLatin1Char('y')), QString(62, QLatin1Char('y'))}),
    [](const testing::TestParamInfo<TitleCase> &info) { return std::string(info.param.name); });

// One private-title case: given is passed to setPrivateTitle, stored is what privateTitle must
// return, nullopt meaning cleared.
struct PrivateTitleCase {
    const char *name;
    QString given;
    std::optional<QString> stored;
};

void PrintTo(const PrivateTitleCase &c, std::ostream *os)
{
    *os << c.name;
}

class PrivateTitles : public testing::TestWithParam<PrivateTitleCase> { };

// A private title overrides title() but never the export name, which still comes from the opening
// line.
TEST_P(PrivateTitles, areNormalisedToOneLine)
{
    const PrivateTitleCase &c = GetParam();
    Page page = pageWith(QStringLiteral("Opening line/one\nBody"));
    // Sets an earlier title first, so the clearing cases prove they remove an existing title.
    page.setPrivateTitle(QStringLiteral("Earlier"));
    page.setPrivateTitle(c.given);
    EXPECT_EQ(page.privateTitle(), c.stored);
    EXPECT_EQ(page.title(), c.stored.value_or(QStringLiteral("Opening line/one")));
    EXPECT_EQ(page.exportName(), QStringLiteral("Opening line-one"));
}

// Normalisation trims each line, drops blank ones and joins the rest with one space; spaces inside
// a line stay and no length cut applies, unlike the 64-character opening-line title.
INSTANTIATE_TEST_SUITE_P(Page, PrivateTitles,
    testing::Values(PrivateTitleCase {"plain", QStringLiteral("My title"), QStringLiteral("My title")},
        PrivateTitleCase {
            "paddedLines", QStringLiteral("  First  \n  Second  "), QStringLiteral("First Second")},
        PrivateTitleCase {
            "blankLinesSkipped", QString::fromUtf16(u"a\r\n\r\n \u2028b\u2029"), QStringLiteral("a b")},
        PrivateTitleCase {"innerSpacesKept", QStringLiteral(" a  b "), QStringLiteral("a  b")},
        PrivateTitleCase {"longTitleNotCut", QString(200, QLatin1Char('t')), QString(200, QLatin1Char('t'))},
        PrivateTitleCase {"whiteSpaceOnlyClears", QStringLiteral(" \t\n \r\n"), std::nullopt},
        PrivateTitleCase {"emptyClears", QString(), std::nullopt}),
    [](const testing::TestParamInfo<PrivateTitleCase> &info) { return std::string(info.param.name); });

// One preview case: the page text and the preview it must give.
struct PreviewCase {
    const char *name;
    QString text;
    QString preview;
};

void PrintTo(const PreviewCase &c, std::ostream *os)
{
    *os << c.name;
}

class Previews : public testing::TestWithParam<PreviewCase> { };

// A preview keeps text up to its second sentence end, drops trailing full stops and adds "...".
// When the text has no sentence end it is cut to 140 characters instead.
TEST_P(Previews, showTheFirstTwoSentences)
{
    EXPECT_EQ(pageWith(GetParam().text).preview(), GetParam().preview);
}

// 150 'a', a space and 149 'b': 300 characters with no sentence end.
const QString longText = QString(150, QLatin1Char('a')) + QLatin1Char(' ') + QString(149, QLatin1Char('b'));

// Titles such as Dr., Mrs. and mr. at the start of a word, abbreviations like e.g. and full stops
// inside a word do not end a sentence. Closing quotes and brackets stay with their sentence, and
// runs of terminators count as one end. In cutThenTrimmed, collapsing white space gives 139 'a'
// then " b", 141 characters; the cut at 140 leaves a trailing space, which is trimmed before "..."
// is added.
INSTANTIATE_TEST_SUITE_P(Page, Previews,
    testing::Values(PreviewCase {"twoOfThreeSentences", QStringLiteral("Hello world. Second one! Third."),
                        QStringLiteral("Hello world. Second one!...")},
        PreviewCase {"oneSentence", QStringLiteral("Hello world."), QStringLiteral("Hello world...")},
        PreviewCase {"titleIsNoSentenceEnd", QStringLiteral("Dr. Smith arrived"),
            QStringLiteral("Dr. Smith arrived...")},
        PreviewCase {"titlesInAnyCase", QStringLiteral("MRS. Jones and mr. Smith met. They talked. Long."),
            QStringLiteral("MRS. Jones and mr. Smith met. They talked...")},
        PreviewCase {
            "titleMustStartAWord", QStringLiteral("Bdr. went. home."), QStringLiteral("Bdr. went...")},
        PreviewCase {"abbreviationIsNoSentenceEnd", QStringLiteral("Use e.g. this. Or that. Or not."),
            QStringLiteral("Use e.g. this. Or that...")},
        PreviewCase {"fullStopInsideAWord", QStringLiteral("Version 1.5 works. Yes it does. Third."),
            QStringLiteral("Version 1.5 works. Yes it does...")},
        PreviewCase {
            "ellipsisThenQuestion", QStringLiteral("Wait... what? Yes."), QStringLiteral("Wait... what?...")},
        PreviewCase {"closingQuoteBelongsToTheSentence", QStringLiteral("He said \"Stop.\" Then left. End."),
            QStringLiteral("He said \"Stop.\" Then left...")},
        PreviewCase {"closingBracketBelongsToTheSentence", QStringLiteral("(Done.) Next one. Three."),
            QStringLiteral("(Done.) Next one...")},
        PreviewCase {"repeatedTerminators", QStringLiteral("What?! Really!!! No."),
            QStringLiteral("What?! Really!!!...")},
        PreviewCase {"otherScripts", QString::fromUtf16(u"你好。世界。再见。"),
            QString::fromUtf16(u"你好。世界。...")},
        PreviewCase {"whiteSpaceCollapsed", QStringLiteral("  Line one\n\n  line\ttwo. Next!\tmore"),
            QStringLiteral("Line one line two. Next!...")},
        PreviewCase {
            "trailingFullStopsRemoved", QStringLiteral("Hello world...."), QStringLiteral("Hello world...")},
        PreviewCase {"empty", QString(), QString()},
        PreviewCase {"whiteSpaceOnly", QStringLiteral(" \n\t\u00A0 "), QString()},
        PreviewCase {"noEndingCutTo140", longText, QString(140, QLatin1Char('a')) + QStringLiteral("...")},
        PreviewCase {"cutThenTrimmed", QString(139, QLatin1Char('a')) + QStringLiteral("  \n b"),
            QString(139, QLatin1Char('a')) + QStringLiteral("...")},
        PreviewCase {
            "cutCountsCharacters", thumbsUp.repeated(150), thumbsUp.repeated(140) + QStringLiteral("...")},
        // With one sentence end the text is not cut, however long it is.
        PreviewCase {"oneEndingIsNotCut", QStringLiteral("Short. ") + longText,
            QStringLiteral("Short. ") + longText + QStringLiteral("...")}),
    [](const testing::TestParamInfo<PreviewCase> &info) { return std::string(info.param.name); });

// One count case: words and characters are the values wordCount and characterCount must return.
struct CountCase {
    const char *name;
    QString text;
    std::int64_t words;
    std::int64_t characters;
};

void PrintTo(const CountCase &c, std::ostream *os)
{
    *os << c.name;
}

class Counts : public testing::TestWithParam<CountCase> { };

// Words are split on Unicode white space, including no-break, ideographic and line-separator
// spaces, but not on the zero-width space. Characters are grapheme clusters: CRLF counts as one, a
// letter with its combining mark as one, Hangul jamo as one syllable. The emoji case is a ZWJ
// family, two flags and a toned thumb, which gives 6 with its two spaces. A lone surrogate still
// counts as one character.
TEST_P(Counts, countWordsAndUserPerceivedCharacters)
{
    const Page page = pageWith(GetParam().text);
    EXPECT_EQ(page.wordCount(), GetParam().words);
    EXPECT_EQ(page.characterCount(), GetParam().characters);
}

INSTANTIATE_TEST_SUITE_P(Page, Counts,
    testing::Values(CountCase {"empty", QString(), 0, 0},
        CountCase {"whiteSpaceOnly", QStringLiteral(" \n\t "), 0, 4},
        CountCase {"words", QStringLiteral(" one  two\tthree\nfour "), 4, 21},
        CountCase {"crlfIsOneCharacter", QStringLiteral("a\r\nb"), 2, 3},
        CountCase {"unicodeSpacesSeparate", QString::fromUtf16(u"a\u00A0b\u3000c\u2028d"), 4, 7},
        CountCase {"zeroWidthSpaceDoesNot", QString::fromUtf16(u"a\u200Bb"), 1, 3},
        CountCase {"combiningMark", QString::fromUtf16(u"e\u0301t\u0301"), 1, 2},
        CountCase {"emojiSequences",
            QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1E9\U0001F1EA"
                               u"\U0001F1EB\U0001F1F7 \U0001F44D\U0001F3FD"),
            3, 6},
        CountCase {"hangulJamo", QString::fromUtf16(u"\u1100\u1161\u11A8"), 1, 1},
        CountCase {"loneSurrogate", QString(QChar(0xD83D)) + QLatin1Char('x'), 1, 2}),
    [](const testing::TestParamInfo<CountCase> &info) { return std::string(info.param.name); });

// The sentence pattern and the character iterator are shared or cached per thread; pages
// used from several threads at once must still each get their own answers.
TEST(Page, derivesTheSameValuesFromManyThreadsAtOnce)
{
    // Text i repeats its sentence i + 1 times and adds 50 * i toned thumbs, so each thread has its
    // own expected values.
    QList<QString> texts;
    for (int i = 0; i < 8; ++i)
        texts.append(QStringLiteral("Sentence %1 here. ").arg(i).repeated(i + 1) + thumbsUp.repeated(50 * i));
    // The three values that depend on the shared pattern or the cached iterator, compared as a
    // whole.
    struct Values {
        QString preview;
        std::int64_t characters = 0;
        QString title;
        bool operator==(const Values &) const = default;
    };
    auto derive = [](const QString &text) {
        const Page page = pageWith(text);
        return Values {page.preview(), page.characterCount(), page.openingLineTitle()};
    };
    // Expected values are computed on one thread before any worker starts.
    QList<Values> expected;
    for (const QString &text : std::as_const(texts))
        expected.append(derive(text));

    // Sized before the threads start so it never reallocates while they append; each thread writes
    // only its own slot.
    std::vector<QList<bool>> matches(texts.size());
    std::vector<std::thread> threads;
    for (qsizetype t = 0; t < texts.size(); ++t) {
        // t is copied because the loop variable changes while the thread still runs.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
                matches[t].append(derive(texts[t]) == expected[t]);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // Results are checked on the main thread after every worker has joined.
    for (qsizetype t = 0; t < texts.size(); ++t)
        EXPECT_FALSE(matches[t].contains(false)) << "text " << t;
}

} // namespace
