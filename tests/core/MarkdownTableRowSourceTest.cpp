/*
 * Tests MarkdownTableRowSource, which takes one Markdown table row and its document range. It
 * records whether the row has leading and trailing pipes, the cell ranges within the row text, and
 * where content ends. It can also give trimmed cell values padded to a column count, and rebuild
 * the row text with one cell replaced. ParsesRow checks the parse against tables of rows.
 * ReplacesCell checks the exact rebuilt text, then parses it again to confirm that it has pipes at
 * both ends and that every other cell kept its value.
 */
#include "MarkdownTableRowSource.h"

#include <gtest/gtest.h>

#include <QString>

#include <limits>

namespace {

// Parsing ----------------------------------------------------------------------------------------

struct ParseCase {
    const char16_t *name;
    const char16_t *text;
    bool leadingPipe;
    // This is the index of the closing pipe within the row's own text, not within the document.
    std::optional<qsizetype> trailingPipe;
    // Cell ranges are relative to the row text and include their blanks. In "| a | b |", the first
    // cell {1, 3} is " a ".
    QList<TextRange> cells;
    // This is one past the last non-blank character. In " \t| a |  \f" it is 7, just after the
    // trailing pipe at 6.
    qsizetype contentEnd;
};

class ParsesRow : public testing::TestWithParam<ParseCase> { };

TEST_P(ParsesRow, intoPipesAndCells)
{
    const ParseCase &c = GetParam();
    // The document range starts at 40, while every expected index is relative to the text. This
    // shows that the parser does not shift positions by where the row sits.
    const MarkdownTableRowSource row(
        {40, qsizetype(std::u16string_view(c.text).size())}, QString::fromUtf16(c.text));
    EXPECT_EQ(row.range, (TextRange {40, row.text.size()}));
    EXPECT_EQ(row.leadingPipe, c.leadingPipe);
    EXPECT_EQ(row.trailingPipe, c.trailingPipe);
    EXPECT_EQ(row.cells, c.cells);
    EXPECT_EQ(row.contentEnd, c.contentEnd);
}

// "a\\\\|b" is the five units a, two backslashes, pipe, b. The pipe at 3 follows a backslash, so
// the row stays one cell {0, 5}. In " \t| a |  \f" the leading blanks are skipped: the leading
// pipe is at 2, the cell is {3, 3}, the trailing pipe is at 6 and contentEnd is 7. Empty text
// yields no cells, but a lone "|" yields one empty cell {1, 0}.
INSTANTIATE_TEST_SUITE_P(MarkdownTableRowSource, ParsesRow,
    testing::Values(ParseCase {u"bothPipes", u"| a | b |", true, 8, {{1, 3}, {5, 3}}, 9},
        ParseCase {u"noPipesAtEnds", u"a | b", false, std::nullopt, {{0, 2}, {3, 2}}, 5},
        ParseCase {u"escapedPipeStaysInCell", u"| a \\| b |", true, 9, {{1, 8}}, 10},
        // The parser never splits at a pipe right after a backslash, even an escaped backslash.
        ParseCase {u"pipeAfterEscapedBackslash", u"a\\\\|b", false, std::nullopt, {{0, 5}}, 5},
        ParseCase {u"pipeAfterManyBackslashes", u"| a\\\\\\\\| b |", true, 11, {{1, 10}}, 12},
        ParseCase {u"backslashBeforeOtherPunctuation", u"| \\* | b |", true, 9, {{1, 4}, {6, 3}}, 10},
        ParseCase {u"onlyLeadingPipeStillYieldsCell", u"| b", true, std::nullopt, {{1, 2}}, 3},
        ParseCase {u"loneLeadingPipe", u"|", true, std::nullopt, {{1, 0}}, 1},
        ParseCase {u"twoPipesOneEmptyCell", u"||", true, 1, {{1, 0}}, 2},
        ParseCase {u"onlyTrailingPipe", u"a|", false, 1, {{0, 1}}, 2},
        ParseCase {u"noPipeAtAll", u"just text", false, std::nullopt, {{0, 9}}, 9},
        ParseCase {u"surroundingBlanksTrimmed", u" \t| a |  \f", true, 6, {{3, 3}}, 7},
        ParseCase {u"pipesInCodeSpanSplitLikeTheParser", u"| `a|b` |", true, 8, {{1, 3}, {5, 3}}, 9},
        ParseCase {u"emptyCellsKept", u"|a||c|", true, 5, {{1, 1}, {3, 0}, {4, 1}}, 6},
        ParseCase {u"emptyText", u"", false, std::nullopt, {}, 0},
        ParseCase {u"blankText", u" \t ", false, std::nullopt, {}, 3}),
    [](const auto &info) { return QString::fromUtf16(info.param.name).toStdString(); });

// The cells are "  x  ", a tab and " y\| ". Trimming gives "x", an empty string and "y\|", with
// the escape kept as written. Asking for 5 columns pads with empty strings, and an empty row asked
// for 2 gives two empty strings.
TEST(MarkdownTableRowSource, columnValuesAreTrimmedAndPadded)
{
    const MarkdownTableRowSource row({}, QStringLiteral("|  x  |\t| y\\| |"));
    EXPECT_EQ(row.columnValues(), (QStringList {QStringLiteral("x"), QString(), QStringLiteral("y\\|")}));
    EXPECT_EQ(row.columnValues(5),
        (QStringList {QStringLiteral("x"), QString(), QStringLiteral("y\\|"), QString(), QString()}));
    EXPECT_EQ(MarkdownTableRowSource({}, QString()).columnValues(2), (QStringList {QString(), QString()}));
}

TEST(MarkdownTableRowSource, handlesSurrogatesAndLongRows)
{
    // A lone surrogate is just another code unit to the row.
    const MarkdownTableRowSource odd({},
        QString::fromUtf16(u"| \xD800 | \xDC00"
                           u"b |"));
    // The lone high and low surrogates are separated by " | ", so the pipe between them still
    // splits the row into two cells.
    EXPECT_EQ(odd.cells.size(), 2);

    // The row is one pipe followed by 20000 copies of " x |", so the last character is the closing
    // pipe at size()-1.
    QString wide = QStringLiteral("|");
    for (int i = 0; i < 20000; ++i)
        wide += QStringLiteral(" x |");
    const MarkdownTableRowSource row({}, wide);
    ASSERT_EQ(row.cells.size(), 20000);
    EXPECT_EQ(row.trailingPipe, wide.size() - 1);
    // Replacing the very last cell must still produce the usual " y " padding between pipes.
    EXPECT_EQ(row.replacingCell(19999, QStringLiteral("y")).right(5), QStringLiteral("| y |"));
}

// Replacing a cell --------------------------------------------------------------------------------

struct ReplaceCase {
    const char16_t *name;
    const char16_t *text;
    qsizetype index;
    const char16_t *value;
    const char16_t *expected;
};

class ReplacesCell : public testing::TestWithParam<ReplaceCase> { };

TEST_P(ReplacesCell, rewritesOnlyThatCell)
{
    const ReplaceCase &c = GetParam();
    const MarkdownTableRowSource row({}, QString::fromUtf16(c.text));
    const QString result = row.replacingCell(c.index, QString::fromUtf16(c.value));
    EXPECT_EQ(result, QString::fromUtf16(c.expected));

    // However the row was written, an edited row has pipes at both ends and the other cells keep
    // their values.
    const MarkdownTableRowSource edited({}, result);
    EXPECT_TRUE(edited.leadingPipe);
    EXPECT_TRUE(edited.trailingPipe.has_value());
    // Padding to index+1 gives an empty "before" value for any cell that the replacement creates
    // past the original end.
    const QStringList before = row.columnValues(c.index + 1);
    const QStringList after = edited.columnValues();
    // Replacing past the end adds cells, so the edited row has max(original cell count, index+1)
    // cells.
    ASSERT_EQ(after.size(), std::max<qsizetype>(row.cells.size(), c.index + 1));
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (i != c.index) {
            EXPECT_EQ(after[i], before[i]) << "cell " << i;
        }
    }
}

// Each line break (\n, \r\n, \r or U+2028) becomes one <br>. A pipe in the value is escaped unless
// a single backslash already precedes it, and a pipe after an escaped backslash gets one more
// backslash. Index 3 in a two-cell row adds an empty "  " cell before " d ". A row without pipes
// gains them on both ends. "| a |   |" with index 1 becomes "| a | v  |": the value goes after one
// kept space.
INSTANTIATE_TEST_SUITE_P(MarkdownTableRowSource, ReplacesCell,
    testing::Values(ReplaceCase {u"plainValue", u"| a | b |", 1, u"x", u"| a | x |"},
        ReplaceCase {u"pipeInValueEscaped", u"| a | b |", 1, u"x|y", u"| a | x\\|y |"},
        ReplaceCase {u"escapedPipeInValueKept", u"| a | b |", 1, u"x\\|y", u"| a | x\\|y |"},
        ReplaceCase {u"pipeAfterEscapedBackslashEscaped", u"| a | b |", 1, u"x\\\\|y", u"| a | x\\\\\\|y |"},
        ReplaceCase {u"lineBreakBecomesBr", u"| a | b |", 1, u"one\ntwo", u"| a | one<br>two |"},
        ReplaceCase {u"crLfIsOneBreak", u"| a | b |", 0, u"one\r\ntwo\rthree\u2028four",
            u"| one<br>two<br>three<br>four | b |"},
        ReplaceCase {u"cellsPastTheEnd", u"| a | b |", 3, u"d", u"| a | b |  | d |"},
        ReplaceCase {u"nextCellPastTheEnd", u"| a | b |", 2, u"c", u"| a | b | c |"},
        ReplaceCase {u"pastTheEndWithoutPipes", u"a | b", 3, u"d", u"| a | b |  | d |"},
        ReplaceCase {u"pastTheEndTightRow", u"|a|b|", 2, u"c", u"|a|b | c |"},
        ReplaceCase {u"rowWithoutPipesGainsThem", u"a | b", 0, u"z", u"| z | b |"},
        ReplaceCase {u"onlyLeadingPipe", u"| b", 0, u"x", u"| x |"},
        ReplaceCase {u"blankCellKeepsOneSpaceBefore", u"| a |   |", 1, u"v", u"| a | v  |"},
        ReplaceCase {u"emptyCell", u"||", 0, u"v", u"|v|"},
        ReplaceCase {u"emptyValue", u"| a | b |", 0, u"", u"|  | b |"},
        ReplaceCase {u"onlyCellWithoutPipesEmptied", u"a", 0, u"", u"|  |"},
        // A value ending in backslashes must not hide the pipe that follows it from the parser.
        ReplaceCase {u"trailingBackslashBeforePipe", u"|a|b|", 0, u"x\\", u"|x\\ |b|"},
        ReplaceCase {u"trailingEscapedBackslashBeforePipe", u"|a|b|", 0, u"x\\\\", u"|x\\\\ |b|"},
        ReplaceCase {u"trailingBackslashBeforeBlank", u"| a | b |", 0, u"x\\", u"| x\\ | b |"},
        ReplaceCase {u"trailingBackslashLastCellNoPipe", u"a | b", 1, u"x\\", u"| a | x\\ |"},
        ReplaceCase {u"trailingBackslashPastTheEnd", u"| a |", 1, u"x\\", u"| a | x\\ |"},
        ReplaceCase {u"blankRow", u"", 0, u"v", u"| v |"},
        ReplaceCase {u"blankRowLaterCell", u"  ", 1, u"v", u"|    | v |"}),
    [](const auto &info) { return QString::fromUtf16(info.param.name).toStdString(); });

// For an index of -1, the largest qsizetype or a million, replacingCell returns the text unchanged
// instead of adding cells.
TEST(MarkdownTableRowSource, impossibleCellIndexLeavesRowAlone)
{
    const MarkdownTableRowSource row({}, QStringLiteral("a | b"));
    EXPECT_EQ(row.replacingCell(-1, QStringLiteral("x")), row.text);
    EXPECT_EQ(row.replacingCell(std::numeric_limits<qsizetype>::max(), QStringLiteral("x")), row.text);
    EXPECT_EQ(row.replacingCell(1000000, QStringLiteral("x")), row.text);
}

} // namespace
