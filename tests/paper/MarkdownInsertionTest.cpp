/*
 * Tests how MarkdownInsertion builds edits and how MarkdownInsertionEdit applies them. Each
 * parameterized case builds an edit from a text and a selection, applies that edit back to the
 * same text, and checks three things: the resulting string, where the new selection starts and
 * what it covers. Other tests check that the insertion kinds survive the rawValue/fromRawValue
 * round trip and read the expected titles and undo names. They also check the layout of generated
 * tables and that an edit applied to an InkTextView is a single undo step.
 */
#include "MarkdownInsertion.h"

#include <gtest/gtest.h>

#include "InkTextView.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

// One table row. It holds the kind to insert, the starting text and selection, and then the
// expected whole text, the substring left selected and that selection's start after the edit is
// applied.
struct InsertionCase {
    const char *name;
    MarkdownInsertion insertion;
    QString text;
    TextRange selection;
    QString result;
    QString selected; // the text selected afterwards
    qsizetype selectionStart;
};

// gtest finds this overload by argument-dependent lookup, so a failing parameter is labelled by
// its case name rather than printed as raw bytes.
void PrintTo(const InsertionCase &insertionCase, std::ostream *out)
{
    *out << insertionCase.name;
}

class MarkdownInsertionEdits : public testing::TestWithParam<InsertionCase> { };

} // namespace

TEST_P(MarkdownInsertionEdits, placeTheirTextAndSelectThePlaceholder)
{
    const InsertionCase &c = GetParam();
    // The edit is computed from the text and then applied to that same text. Its selection offsets
    // therefore index the result string, not the original.
    const MarkdownInsertionEdit edit = c.insertion.edit(c.text, c.selection);
    const QString result = edit.applied(c.text);
    EXPECT_EQ(result, c.result);
    // The start is checked apart from the covered text, so an offset that is wrong but lands on an
    // equal substring still fails.
    EXPECT_EQ(edit.selection.location, c.selectionStart);
    EXPECT_EQ(result.mid(edit.selection.location, edit.selection.length), c.selected);
}

// Expected offsets count characters of the result. For footnoteTakesTheFirstFreeNumber, "a[^1]
// b[^2]\n\n" is 13 characters, "[^3]\n\n" brings the count to 19 and "[^3]: " to 25, where
// "Footnote text" starts. For codeBlockWithTheTextsOwnLineBreaks, "a\r\nb" (4) plus "\r\n\r\n" (8)
// plus "```\r\n" (13) puts "code" at 13, with CRLF kept throughout.
INSTANTIATE_TEST_SUITE_P(Insertions, MarkdownInsertionEdits,
    testing::Values(InsertionCase {"bulletAfterTheWholeLine", MarkdownInsertion::bulletList,
                        u"Hello world"_qs, {5, 0}, u"Hello world\n\n- Item\n\n"_qs, u"Item"_qs, 15},
        InsertionCase {"dividerInAnEmptyText", MarkdownInsertion::divider, {}, {0, 0}, u"---\n\n"_qs, {}, 5},
        InsertionCase {"headingBeforeTheCodeBlockHoldingTheCaret", {MarkdownInsertion::heading, 2},
            u"```\ncode\n```"_qs, {5, 0}, u"## Heading 2\n\n```\ncode\n```"_qs, u"Heading 2"_qs, 3},
        InsertionCase {"codeBlockWithTheTextsOwnLineBreaks", MarkdownInsertion::codeBlock, u"a\r\nb"_qs,
            {0, 0}, u"a\r\nb\r\n\r\n```\r\ncode\r\n```\r\n\r\n"_qs, u"code"_qs, 13},
        InsertionCase {"quoteKeepsOneBlankLineEachSide", MarkdownInsertion::quote, u"para\n\nnext"_qs, {1, 2},
            u"para\n\n> Quote\n\nnext"_qs, u"Quote"_qs, 8},
        InsertionCase {"numberedListAfterOneLineBreak", MarkdownInsertion::numberedList, u"para\n"_qs, {0, 0},
            u"para\n\n1. Item\n\n"_qs, u"Item"_qs, 9},
        InsertionCase {"taskListAfterASetextHeading", MarkdownInsertion::taskList, u"Title\n===\nnext"_qs,
            {1, 0}, u"Title\n===\n\n- [ ] Item\n\nnext"_qs, u"Item"_qs, 17},
        InsertionCase {"footnoteTakesTheFirstFreeNumber", MarkdownInsertion::footnote,
            u"a[^1] b[^2]\n\n[^1]: x\n[^2]: y"_qs, {0, 0},
            u"a[^1] b[^2]\n\n[^3]\n\n[^3]: Footnote text\n\n[^1]: x\n[^2]: y"_qs, u"Footnote text"_qs, 25},
        InsertionCase {"footnoteFillsAGap", MarkdownInsertion::footnote, u"a[^2]"_qs, {5, 0},
            u"a[^2]\n\n[^1]\n\n[^1]: Footnote text\n\n"_qs, u"Footnote text"_qs, 19},
        InsertionCase {"linkEscapesBracketsInTheSelection", MarkdownInsertion::link, u"see a[1] here"_qs,
            {4, 4}, u"see [a\\[1\\]](https://example.com) here"_qs, u"https://example.com"_qs, 13},
        InsertionCase {"linkDoublesBackslashesFirst", MarkdownInsertion::link, u"x\\]"_qs, {0, 3},
            u"[x\\\\\\]](https://example.com)"_qs, u"https://example.com"_qs, 8},
        InsertionCase {"imageWithoutSelection", MarkdownInsertion::image, u"ab"_qs, {1, 0},
            u"a![Image description](image.png)b"_qs, u"image.png"_qs, 22},
        InsertionCase {"linkWithoutSelection", MarkdownInsertion::link, {}, {0, 0},
            u"[Link text](https://example.com)"_qs, u"https://example.com"_qs, 12}));

TEST(MarkdownInsertion, namesRoundTripAndTitleTheUndoStep)
{
    // Every heading level from 1 to 6 is appended explicitly, so the round trip covers each level
    // whether or not blocks() lists them.
    QList<MarkdownInsertion> all = MarkdownInsertion::blocks() + MarkdownInsertion::inlines();
    for (int level = 1; level <= 6; ++level)
        all.append({MarkdownInsertion::heading, level});
    for (const MarkdownInsertion &insertion : all)
        EXPECT_EQ(MarkdownInsertion::fromRawValue(insertion.rawValue()), insertion)
            << insertion.title().toStdString();
    EXPECT_EQ(MarkdownInsertion(MarkdownInsertion::quote).undoName(), u"Insert Block Quote"_qs);
    EXPECT_EQ(MarkdownInsertion(MarkdownInsertion::heading, 3).undoName(), u"Insert Heading 3"_qs);
    EXPECT_EQ(MarkdownInsertion(MarkdownInsertion::bulletList).title(), u"Bulleted List"_qs);
    // The raw-name parser must reject a heading level past 6 and the name "table".
    EXPECT_FALSE(MarkdownInsertion::fromRawValue(u"heading7"));
    EXPECT_FALSE(MarkdownInsertion::fromRawValue(u"table"));
}

TEST(MarkdownInsertionEdit, aNewTableHasAHeaderADelimiterAndEmptyBodyRows)
{
    // Applied after "Intro", the table is set off by a blank line and ends with one. The header's
    // first cell is selected so it can be typed over.
    const MarkdownInsertionEdit edit = MarkdownInsertionEdit::table(2, 2, u"Intro"_qs, 2);
    const QString result = edit.applied(u"Intro"_qs);
    EXPECT_EQ(result, u"Intro\n\n| Column 1 | Column 2 |\n| --- | --- |\n|  |  |\n|  |  |\n\n"_qs);
    EXPECT_EQ(result.mid(edit.selection.location, edit.selection.length), u"Column 1"_qs);
    // The header's first pipe sits two characters before the selection, where the cell editor looks.
    EXPECT_EQ(result.at(edit.selection.location - 2), u'|');

    // With an empty text, no blank line comes before the table, but the trailing blank line is
    // still added.
    const QString single = MarkdownInsertionEdit::table(1, 1, {}, 0).applied({});
    EXPECT_EQ(single, u"| Column 1 |\n| --- |\n|  |\n\n"_qs);
}

TEST(MarkdownInsertionEdit, appliesAsOneUndoStepAndSelects)
{
    InkTextView view;
    view.setUsesMarkdownSource(true);
    view.setPlainText(u"Hello world"_qs);
    // Typing first puts a separate undo step on the stack, which the later undo must leave in
    // place.
    view.insertTyped(u"!"_qs);
    const QString typed = view.toPlainText();

    // The edit is computed on editorText of the document, the text that the view's cursor
    // positions index.
    const QString text = MarkdownInsertionEdit::editorText(*view.document());
    const MarkdownInsertionEdit edit
        = MarkdownInsertion(MarkdownInsertion::quote).edit(text, {view.textCursor().position(), 0});
    ASSERT_TRUE(edit.apply(view));
    // Applying the edit to the view must give the same text as applying it to the plain string.
    EXPECT_EQ(view.toPlainText(), edit.applied(typed));
    EXPECT_EQ(view.textCursor().selectedText(), u"Quote"_qs);

    // One undo takes the insertion back and leaves the typing before it.
    view.undoEdit();
    EXPECT_EQ(view.toPlainText(), typed);

    // A copy whose range starts one past the end of the text must be refused, leaving the text as
    // it is.
    MarkdownInsertionEdit outside = edit;
    outside.range = {typed.size() + 1, 0};
    EXPECT_FALSE(outside.apply(view));
    EXPECT_EQ(view.toPlainText(), typed);
}
