/*
 * Table-driven tests of TextFinder's pure helpers. findAll returns each match as a start and
 * length, from a string or at QTextDocument positions. nextIndex and previousIndex step from a
 * cursor position to a neighbouring match, with optional wrapping. indexOf recognises a selection
 * that spans exactly one match, and summary turns a match index and count into text. The PrintTo
 * overloads make gtest label each parameter case by its name.
 */
#include "find/TextFinder.h"

#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>

namespace {

using Matches = QList<TextMatch>;

// One findAll case; expected lists the matches as start and length pairs, in text order.
struct FindCase {
    const char *name;
    QString text;
    QString query;
    Qt::CaseSensitivity sensitivity;
    Matches expected;
};

// gtest calls this to print a parameter in test names and failures, giving the case name instead
// of a byte dump.
void PrintTo(const FindCase &c, std::ostream *out)
{
    *out << c.name;
}

class TextFinderFindAllTest : public ::testing::TestWithParam<FindCase> { };

TEST_P(TextFinderFindAllTest, findsEveryOccurrence)
{
    const FindCase &c = GetParam();
    EXPECT_EQ(TextFinder::findAll(c.text, c.query, c.sensitivity), c.expected);
}

INSTANTIATE_TEST_SUITE_P(TextFinder, TextFinderFindAllTest,
    ::testing::Values(FindCase {"ignores case unless asked", "Cat cat CAT", "cat", Qt::CaseInsensitive,
                          {{0, 3}, {4, 3}, {8, 3}}},
        FindCase {"matches case when asked", "Cat cat CAT", "cat", Qt::CaseSensitive, {{4, 3}}},
        FindCase {"never overlaps", "aaaaa", "aa", Qt::CaseSensitive, {{0, 2}, {2, 2}}},
        FindCase {"finds nothing for an empty query", "abc", "", Qt::CaseInsensitive, {}},
        FindCase {"finds nothing in empty text", "", "a", Qt::CaseInsensitive, {}},
        FindCase {"finds nothing longer than the text", "ab", "abc", Qt::CaseInsensitive, {}},
        FindCase {"counts in UTF-16 units", QString::fromUtf8("😀 café 😀 Café"), QString::fromUtf8("CAFÉ"),
            Qt::CaseInsensitive, {{3, 4}, {11, 4}}},
        FindCase {"finds the match at the very end", "xxab", "ab", Qt::CaseSensitive, {{2, 2}}}));

TEST(TextFinder, findsInADocumentAtDocumentPositions)
{
    QTextDocument document;
    // Positions count each paragraph break as one: Title is at 2, the title in "Some *title*" at
    // 9+5+1 = 15, and the final TITLE at 27.
    document.setPlainText(QStringLiteral("# Title\n\nSome *title* text\nTITLE"));
    const Matches matches = TextFinder::findAll(document, u"title", Qt::CaseInsensitive);
    ASSERT_EQ(matches, (Matches {{2, 5}, {15, 5}, {27, 5}}));
    for (const TextMatch &match : matches) {
        QTextCursor cursor(&document);
        // end() is start plus length; selecting that range shows the matches line up with real
        // cursor positions.
        cursor.setPosition(int(match.start));
        cursor.setPosition(int(match.end()), QTextCursor::KeepAnchor);
        EXPECT_EQ(cursor.selectedText().toLower(), QStringLiteral("title"));
    }
}

// next and previous are the expected indexes into threeMatches; nullopt means there is no match to
// step to.
struct StepCase {
    const char *name;
    qsizetype position;
    bool wrap;
    std::optional<qsizetype> next;
    std::optional<qsizetype> previous;
};

void PrintTo(const StepCase &c, std::ostream *out)
{
    *out << c.name;
}

class TextFinderStepTest : public ::testing::TestWithParam<StepCase> { };

// Matches at 4, 10 and 20, each 3 long.
const Matches threeMatches {{4, 3}, {10, 3}, {20, 3}};

TEST_P(TextFinderStepTest, goesToTheNeighbouringMatch)
{
    const StepCase &c = GetParam();
    EXPECT_EQ(TextFinder::nextIndex(threeMatches, c.position, c.wrap), c.next);
    EXPECT_EQ(TextFinder::previousIndex(threeMatches, c.position, c.wrap), c.previous);
}

INSTANTIATE_TEST_SUITE_P(TextFinder, TextFinderStepTest,
    ::testing::Values(StepCase {"from the start", 0, true, 0, 2},
        StepCase {"from the start without wrapping", 0, false, 0, std::nullopt},
        StepCase {"from a match's start", 10, true, 1, 0}, StepCase {"from inside a match", 11, true, 2, 1},
        StepCase {"from a match's end", 13, true, 2, 1}, StepCase {"past the last match", 23, true, 0, 2},
        StepCase {"past the last match without wrapping", 23, false, std::nullopt, 2}));

TEST(TextFinder, stepsNowhereWithoutMatches)
{
    // Relies on the default wrap argument; an empty list gives nullopt in both directions.
    EXPECT_EQ(TextFinder::nextIndex({}, 0), std::nullopt);
    EXPECT_EQ(TextFinder::previousIndex({}, 5), std::nullopt);
}

TEST(TextFinder, recognisesASelectionThatIsExactlyAMatch)
{
    // Only an exact range counts: 10 to 13 is match 1, which starts at 10 and is 3 long. A
    // selection one short, or starting one early, matches nothing.
    EXPECT_EQ(TextFinder::indexOf(threeMatches, 10, 13), 1);
    EXPECT_EQ(TextFinder::indexOf(threeMatches, 10, 12), std::nullopt);
    EXPECT_EQ(TextFinder::indexOf(threeMatches, 9, 13), std::nullopt);
    EXPECT_EQ(TextFinder::indexOf(threeMatches, 30, 30), std::nullopt);
}

TEST(TextFinder, summarisesTheCount)
{
    // The index is zero-based and shown plus one, so 2 reads "3 of 12". Without an index only the
    // count is shown, singular for 1 and "No matches" for 0.
    EXPECT_EQ(TextFinder::summary(2, 12), QStringLiteral("3 of 12"));
    EXPECT_EQ(TextFinder::summary(std::nullopt, 12), QStringLiteral("12 matches"));
    EXPECT_EQ(TextFinder::summary(std::nullopt, 1), QStringLiteral("1 match"));
    EXPECT_EQ(TextFinder::summary(std::nullopt, 0), QStringLiteral("No matches"));
}

} // namespace
