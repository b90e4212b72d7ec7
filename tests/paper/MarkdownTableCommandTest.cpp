/*
 * Checks that each MarkdownTableCommand, given the source text, a scanned table and a row and
 * column, returns an Edit that rewrites the whole table. Each parameterised case applies the edit,
 * compares the whole resulting document and then scans it again to compare cell texts and
 * alignments, so a rewrite must both match text and still parse as the intended table. Separate
 * checks cover positions or tables a command must refuse, and the round trip between each command
 * and its raw value.
 */
#include "MarkdownTableCommand.h"

#include <gtest/gtest.h>

#include "PaperTestSupport.h"

using Markup = MarkdownPaperMarkup;
using Alignment = Markup::Table::Alignment;

namespace {

// Row 0 is the header and body rows count from 1; the delimiter row has no index, so inserting
// below row 0 lands after it.
struct CommandCase {
    const char *name;
    MarkdownTableCommand command;
    QString source;
    qsizetype row;
    qsizetype column;
    QString result; // the whole document after the edit
    QList<QStringList> cells; // the table read back from the result
    QList<Alignment> alignments;
};

// gtest prints a failing parameter through this, so it shows the case name rather than raw bytes.
void PrintTo(const CommandCase &commandCase, std::ostream *out)
{
    *out << commandCase.name;
}

class MarkdownTableCommandEdit : public testing::TestWithParam<CommandCase> { };

// Two columns, the second centred, followed by a paragraph that every edit must leave untouched.
const QString plain = u"| a | b |\n|---|:-:|\n| 1 | 2 |\n| 3 | 4 |\n\nafter\n"_qs;
const QList<Alignment> leftCenter {Alignment::left, Alignment::center};

QString applied(const QString &text, const MarkdownTableCommand::Edit &edit)
{
    QString result = text;
    // Applies the edit the way a text editor would, replacing the range with the new text.
    result.replace(edit.range.location, edit.range.length, edit.text);
    return result;
}

} // namespace

TEST_P(MarkdownTableCommandEdit, rewritesTheTableAndParsesBack)
{
    const CommandCase &commandCase = GetParam();
    const Markup before(commandCase.source);
    ASSERT_EQ(before.tables.size(), 1);
    const Markup::Table &table = before.tables[0];

    const auto edit
        = commandCase.command.replacement(commandCase.source, table, commandCase.row, commandCase.column);
    ASSERT_TRUE(edit.has_value());
    // The edit covers exactly the scanned table range, so the table is rewritten as a whole and
    // text outside it keeps its place.
    EXPECT_EQ(edit->range, table.range);
    const QString result = applied(commandCase.source, *edit);
    EXPECT_EQ(result, commandCase.result);

    const Markup after(result);
    ASSERT_EQ(after.tables.size(), 1);
    EXPECT_EQ(cellTexts(after.tables[0]), commandCase.cells);
    EXPECT_EQ(after.tables[0].alignments, commandCase.alignments);
}

// Row commands insert rows with empty cells and keep the existing lines as written, including the
// compact delimiter row, CRLF endings and quote or list-item indentation.
INSTANTIATE_TEST_SUITE_P(Rows, MarkdownTableCommandEdit,
    testing::Values(
        CommandCase {"rowAbove", MarkdownTableCommand::rowAbove, plain, 2, 0,
            u"| a | b |\n|---|:-:|\n| 1 | 2 |\n|  |  |\n| 3 | 4 |\n\nafter\n"_qs,
            {{u"a"_qs, u"b"_qs}, {u"1"_qs, u"2"_qs}, {u""_qs, u""_qs}, {u"3"_qs, u"4"_qs}}, leftCenter},
        CommandCase {"rowBelowHeaderGoesAfterTheDelimiterRow", MarkdownTableCommand::rowBelow, plain, 0, 1,
            u"| a | b |\n|---|:-:|\n|  |  |\n| 1 | 2 |\n| 3 | 4 |\n\nafter\n"_qs,
            {{u"a"_qs, u"b"_qs}, {u""_qs, u""_qs}, {u"1"_qs, u"2"_qs}, {u"3"_qs, u"4"_qs}}, leftCenter},
        CommandCase {"rowBelowLastRow", MarkdownTableCommand::rowBelow, plain, 2, 1,
            u"| a | b |\n|---|:-:|\n| 1 | 2 |\n| 3 | 4 |\n|  |  |\n\nafter\n"_qs,
            {{u"a"_qs, u"b"_qs}, {u"1"_qs, u"2"_qs}, {u"3"_qs, u"4"_qs}, {u""_qs, u""_qs}}, leftCenter},
        CommandCase {"deleteFirstBodyRow", MarkdownTableCommand::deleteRow, plain, 1, 0,
            u"| a | b |\n|---|:-:|\n| 3 | 4 |\n\nafter\n"_qs, {{u"a"_qs, u"b"_qs}, {u"3"_qs, u"4"_qs}},
            leftCenter},
        CommandCase {"deleteLastRow", MarkdownTableCommand::deleteRow, plain, 2, 1,
            u"| a | b |\n|---|:-:|\n| 1 | 2 |\n\nafter\n"_qs, {{u"a"_qs, u"b"_qs}, {u"1"_qs, u"2"_qs}},
            leftCenter},
        CommandCase {"deleteTheOnlyBodyRow", MarkdownTableCommand::deleteRow, u"| a |\n|---|\n| 1 |"_qs, 1, 0,
            u"| a |\n|---|"_qs, {{u"a"_qs}}, {Alignment::left}},
        CommandCase {"rowsKeepWindowsLineEndings", MarkdownTableCommand::rowBelow,
            u"| a | b |\r\n|---|---|\r\n| 1 | 2 |\r\n"_qs, 1, 0,
            u"| a | b |\r\n|---|---|\r\n| 1 | 2 |\r\n|  |  |\r\n"_qs,
            {{u"a"_qs, u"b"_qs}, {u"1"_qs, u"2"_qs}, {u""_qs, u""_qs}}, {Alignment::left, Alignment::left}},
        CommandCase {"rowsKeepQuotePrefixes", MarkdownTableCommand::rowAbove,
            u"> | a |\n> |---|\n> | 1 |\n"_qs, 1, 0, u"> | a |\n> |---|\n> |  |\n> | 1 |\n"_qs,
            {{u"a"_qs}, {u""_qs}, {u"1"_qs}}, {Alignment::left}},
        CommandCase {"rowAboveLeavesTheInterruptedParagraphAlone", MarkdownTableCommand::rowAbove,
            u"Prices:\n| a | b |\n|---|---|\n| 1 | 2 |"_qs, 1, 0,
            u"Prices:\n| a | b |\n|---|---|\n|  |  |\n| 1 | 2 |"_qs,
            {{u"a"_qs, u"b"_qs}, {u""_qs, u""_qs}, {u"1"_qs, u"2"_qs}}, {Alignment::left, Alignment::left}},
        CommandCase {"rowBelowInAListItem", MarkdownTableCommand::rowBelow, u"- | p |\n  |---|\n  | 1 |\n"_qs,
            1, 0, u"- | p |\n  |---|\n  | 1 |\n  |  |\n"_qs, {{u"p"_qs}, {u"1"_qs}, {u""_qs}},
            {Alignment::left}}),
    [](const testing::TestParamInfo<CommandCase> &info) { return info.param.name; });

// Column commands rewrite every row with outer pipes and a normalised delimiter row of " --- " and
// " :-: " cells, keeping quote prefixes and escaped pipes.
INSTANTIATE_TEST_SUITE_P(Columns, MarkdownTableCommandEdit,
    testing::Values(CommandCase {"columnLeft", MarkdownTableCommand::columnLeft, plain, 1, 0,
                        u"|  | a | b |\n| --- | --- | :-: |\n|  | 1 | 2 |\n|  | 3 | 4 |\n\nafter\n"_qs,
                        {{u""_qs, u"a"_qs, u"b"_qs}, {u""_qs, u"1"_qs, u"2"_qs}, {u""_qs, u"3"_qs, u"4"_qs}},
                        {Alignment::left, Alignment::left, Alignment::center}},
        CommandCase {"columnRightOfACompactDelimiterRow", MarkdownTableCommand::columnRight,
            u"a|b\n:-:|---\n1|2"_qs, 0, 0, u"| a |  | b |\n| :-: | --- | --- |\n| 1 |  | 2 |"_qs,
            {{u"a"_qs, u""_qs, u"b"_qs}, {u"1"_qs, u""_qs, u"2"_qs}},
            {Alignment::center, Alignment::left, Alignment::left}},
        CommandCase {"columnRightOfTheLastColumn", MarkdownTableCommand::columnRight, plain, 0, 1,
            u"| a | b |  |\n| --- | :-: | --- |\n| 1 | 2 |  |\n| 3 | 4 |  |\n\nafter\n"_qs,
            {{u"a"_qs, u"b"_qs, u""_qs}, {u"1"_qs, u"2"_qs, u""_qs}, {u"3"_qs, u"4"_qs, u""_qs}},
            {Alignment::left, Alignment::center, Alignment::left}},
        CommandCase {"deleteColumn", MarkdownTableCommand::deleteColumn, plain, 2, 0,
            u"| b |\n| :-: |\n| 2 |\n| 4 |\n\nafter\n"_qs, {{u"b"_qs}, {u"2"_qs}, {u"4"_qs}},
            {Alignment::center}},
        CommandCase {"deleteColumnPadsShortRows", MarkdownTableCommand::deleteColumn,
            u"| a | b | c |\n|---|---|---|\n| 1 |\n"_qs, 1, 1, u"| a | c |\n| --- | --- |\n| 1 |  |\n"_qs,
            {{u"a"_qs, u"c"_qs}, {u"1"_qs, u""_qs}}, {Alignment::left, Alignment::left}},
        CommandCase {"columnsKeepEscapedPipesAndQuotePrefixes", MarkdownTableCommand::columnLeft,
            u"> | a \\| b | c |\n>  |---|---|\n> | `x` | y |"_qs, 0, 1,
            u"> | a \\| b |  | c |\n>  | --- | --- | --- |\n> | `x` |  | y |"_qs,
            {{u"a | b"_qs, u""_qs, u"c"_qs}, {u"x"_qs, u""_qs, u"y"_qs}},
            {Alignment::left, Alignment::left, Alignment::left}}),
    [](const testing::TestParamInfo<CommandCase> &info) { return info.param.name; });

// Only the delimiter row changes; the centre case writes the aligned column as ":---:" and leaves
// the other cells as they were, and on a table without outer pipes only the delimiter row gains
// them.
INSTANTIATE_TEST_SUITE_P(Alignments, MarkdownTableCommandEdit,
    testing::Values(
        CommandCase {"alignLeft", MarkdownTableCommand::alignLeft, plain, 1, 1,
            u"| a | b |\n|---|:---|\n| 1 | 2 |\n| 3 | 4 |\n\nafter\n"_qs,
            {{u"a"_qs, u"b"_qs}, {u"1"_qs, u"2"_qs}, {u"3"_qs, u"4"_qs}}, {Alignment::left, Alignment::left}},
        CommandCase {"alignCenter", MarkdownTableCommand::alignCenter, plain, 0, 0,
            u"| a | b |\n|:---:|:-:|\n| 1 | 2 |\n| 3 | 4 |\n\nafter\n"_qs,
            {{u"a"_qs, u"b"_qs}, {u"1"_qs, u"2"_qs}, {u"3"_qs, u"4"_qs}},
            {Alignment::center, Alignment::center}},
        CommandCase {"alignRightAddsTheMissingPipes", MarkdownTableCommand::alignRight,
            u"a | b\n--- | ---\n1 | 2"_qs, 1, 1, u"a | b\n| --- | ---: |\n1 | 2"_qs,
            {{u"a"_qs, u"b"_qs}, {u"1"_qs, u"2"_qs}}, {Alignment::left, Alignment::right}}),
    [](const testing::TestParamInfo<CommandCase> &info) { return info.param.name; });

TEST(MarkdownTableCommand, refusesWhatDoesNotApply)
{
    const Markup markup(plain);
    const Markup::Table &table = markup.tables[0];
    using Command = MarkdownTableCommand;
    struct Refusal {
        Command command;
        qsizetype row;
        qsizetype column;
    };
    // The refused cases are: inserting above or deleting the header, rows past the last body row
    // or below zero, and columns past the last or below zero.
    for (const Refusal &refusal : {Refusal {Command::rowAbove, 0, 0}, Refusal {Command::deleteRow, 0, 1},
             Refusal {Command::rowBelow, 3, 0}, Refusal {Command::rowBelow, -1, 0},
             Refusal {Command::alignLeft, 1, 2}, Refusal {Command::columnLeft, 1, -1}}) {
        // Labels any failure with the command's raw value.
        SCOPED_TRACE(refusal.command.rawValue().toStdString());
        EXPECT_EQ(refusal.command.replacement(plain, table, refusal.row, refusal.column), std::nullopt);
    }

    const QString single = u"| a |\n|---|\n| 1 |"_qs;
    const Markup singleMarkup(single);
    // Deleting the only column is refused.
    EXPECT_EQ(Command(Command::deleteColumn).replacement(single, singleMarkup.tables[0], 1, 0), std::nullopt);
    // A table scanned from a longer text than the one given.
    EXPECT_EQ(Command(Command::rowBelow).replacement(plain.left(20), table, 1, 0), std::nullopt);
}

TEST(MarkdownTableCommand, namesEachCommandForTheMenuAndUndo)
{
    QStringList titles;
    // The raw value doubles as the title for the menu and undo, and must map back to the same
    // command.
    for (MarkdownTableCommand command : MarkdownTableCommand::allCases()) {
        titles.append(command.rawValue());
        EXPECT_EQ(MarkdownTableCommand::fromRawValue(command.rawValue()), command);
    }
    EXPECT_EQ(titles,
        (QStringList {u"Insert Row Above"_qs, u"Insert Row Below"_qs, u"Delete Row"_qs,
            u"Insert Column Left"_qs, u"Insert Column Right"_qs, u"Delete Column"_qs, u"Align Column Left"_qs,
            u"Center Column"_qs, u"Align Column Right"_qs}));
    // A string that is not one of the titles gives no command.
    EXPECT_EQ(MarkdownTableCommand::fromRawValue(u"Insert Row"), std::nullopt);
}
