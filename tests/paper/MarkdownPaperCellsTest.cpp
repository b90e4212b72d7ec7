/*
 * Drives MarkdownPaperCells through a real PaperEditor shown in an active window. CellPaper builds
 * the page and finds a drawn table cell by its layout rectangle to click it. It then types into
 * the active cell editor, flushing events and editor updates after each step. The tests cover
 * opening a cell with its trimmed source, and committing with escaping as a single undo step. They
 * also cover cancelling, Tab navigation, commits triggered by another click or by a table command,
 * the action menu's disabled entries, and refusal when the row changed underneath. An Address is
 * {table, row, column}: table is the character offset where the table starts, and row 0 is the
 * header, with the delimiter row not counted.
 */
#include "MarkdownPaperCells.h"

#include <gtest/gtest.h>

#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "MarkdownPaperElement.h"
#include "MarkdownPaperStyler.h"
#include "MarkdownPaperTable.h"
#include "MarkdownTableMenu.h"
#include "PaperEditor.h"
#include "PaperEditorCoordinator.h"
#include "PaperTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using Address = MarkdownPaperCells::Address;

/// A Markdown page on the paper editor with its styler and its cells, in a shown, active window.
struct CellPaper {
    // The window owns the editor through Qt parenting, so destroying the window at the end of a
    // test also tears down the editor.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    PaperEditor *editor = nullptr;
    MarkdownPaperCells *cells = nullptr;

    explicit CellPaper(const QString &text)
    {
        PaperEditorContent content;
        content.pageID = QUuid::createUuid();
        content.text = text;
        content.usesMarkdownSource = true;
        editor = new PaperEditor(content, window.get());
        editor->setStyler(std::make_unique<MarkdownPaperStyler>());
        editor->setReduceMotion(true);
        cells = new MarkdownPaperCells(editor);
        editor->resize(900, 700);
        window->resize(900, 700);
        window->show();
        // Activating the window and focusing the text view lets the tests assert where keyboard
        // focus goes.
        QApplication::setActiveWindow(window.get());
        view()->setFocus();
        settle();
    }

    InkTextView *view() const { return editor->textView(); }
    QString text() const { return editor->text(); }
    MarkdownPaperCellEditor *cell() const { return cells->activeCell(); }
    // Four rounds of event processing and coordinator flushes let layout and the cell editor catch
    // up before the test asserts.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            editor->coordinator()->flushUpdate();
        }
    }
    std::optional<Address> address() const
    {
        return cell() ? std::optional<Address>(cell()->address()) : std::nullopt;
    }
    /// Clicks the middle of a drawn cell, as the writer does.
    void click(int table, qsizetype row, qsizetype column)
    {
        const MarkdownPaperMarkup markup(text());
        for (const MarkdownPaperMarkup::Table &each : markup.tables) {
            if (each.range.location != table)
                continue;
            const std::optional<PaperHit> hit
                = view()->inkLayout()->paperElementAt(int(each.rows[row].range.location));
            ASSERT_TRUE(hit);
            const auto *element = dynamic_cast<const MarkdownPaperElement *>(hit->element.data());
            const auto &drawn = std::get<MarkdownPaperElement::Row>(element->content());
            const QRectF rect = *drawn.table->cellRect(column, hit->frame);
            const QPoint point = (rect.center()
                - QPointF(view()->horizontalScrollBar()->value(), view()->verticalScrollBar()->value()))
                                     .toPoint();
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, point);
            settle();
            return;
        }
        // Reached only when no table in the parsed text starts at that offset.
        FAIL() << "no table at " << table;
    }
    void type(const QString &keys)
    {
        ASSERT_TRUE(cell());
        QTest::keyClicks(cell(), keys);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_TRUE(cell());
        QTest::keyClick(cell(), key, modifiers);
        settle();
    }
    // Counts the document's undo steps, so a test can tell whether a commit added one.
    int undoSteps() const { return view()->document()->availableUndoSteps(); }
};

} // namespace

void PrintTo(const Address &address, std::ostream *out);
// Failure messages then show an address as {table, row, column}.
void PrintTo(const Address &address, std::ostream *out)
{
    *out << '{' << address.table << ", " << address.row << ", " << address.column << '}';
}

TEST(MarkdownPaperCells, a_click_opens_the_cell_with_its_source_and_an_unchanged_commit_writes_nothing)
{
    // "Intro\n\n" is 7 characters long, so the table is addressed by offset 7. The first header
    // cell holds an escaped pipe.
    const QString text = u"Intro\n\n| a \\| b | c |\n|---|---|\n| 1 | 2 |\n"_qs;
    CellPaper paper(text);
    paper.click(7, 0, 0);
    ASSERT_TRUE(paper.cell());
    EXPECT_EQ(paper.cell()->toPlainText(), u"a \\| b"_qs) << "trimmed, the escape kept";
    EXPECT_EQ(paper.cell()->accessibleName(), u"Table cell, row 1, column 1"_qs);
    EXPECT_TRUE(paper.cell()->hasFocus());
    EXPECT_EQ(paper.cell()->textCursor().selectedText(), u"a \\| b"_qs) << "all selected for overtyping";
    const QToolButton *button = paper.cell()->tableActionsButton();
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->accessibleName(), u"Table actions"_qs);
    EXPECT_GE(button->x(), paper.cell()->geometry().right()) << "beside the row";

    // Return commits the cell. When the text is unchanged, the commit must leave both the page
    // text and the undo step count untouched.
    const int steps = paper.undoSteps();
    paper.key(Qt::Key_Return);
    EXPECT_FALSE(paper.cell());
    EXPECT_EQ(paper.text(), text);
    EXPECT_EQ(paper.undoSteps(), steps);
    EXPECT_TRUE(paper.view()->hasFocus());

    // Row 1, column 1 counted from zero is announced as row 2, column 2.
    paper.click(7, 1, 1);
    EXPECT_EQ(paper.cell()->accessibleName(), u"Table cell, row 2, column 2"_qs);
    EXPECT_EQ(MarkdownPaperCells::of(*paper.view()), paper.cells) << "found from the text view alone";
}

TEST(MarkdownPaperCells, a_commit_escapes_the_cell_and_is_one_undo_step)
{
    struct Case {
        const char *name;
        QString source;
        int table;
        qsizetype row, column;
        // Return commits the cell, so a line break can reach the cell only by pasting.
        QString typed; // typed keys; a line feed arrives pasted
        QString result;
    };
    // On commit, a typed pipe becomes "\|" and a line feed becomes "<br>". A row without outer
    // pipes is rewritten with them, and a row inside a quote keeps its "> " prefix.
    const QList<Case> cases {
        {"pipe", u"| a | b |\n|---|---|\n| 1 | 2 |\n"_qs, 0, 1, 1, u"x|y"_qs,
            u"| a | b |\n|---|---|\n| 1 | x\\|y |\n"_qs},
        {"line break pasted", u"| a | b |\n|---|---|\n| 1 | 2 |\n"_qs, 0, 1, 0, u"p\nq"_qs,
            u"| a | b |\n|---|---|\n| p<br>q | 2 |\n"_qs},
        {"row without outer pipes", u"a | b\n--|--\n1 | 2\n"_qs, 0, 1, 1, u"z"_qs,
            u"a | b\n--|--\n| 1 | z |\n"_qs},
        {"in a quote", u"> | a |\n> |---|\n> | 1 |\n"_qs, 0, 1, 0, u"new"_qs,
            u"> | a |\n> |---|\n> | new |\n"_qs},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        CellPaper paper(each.source);
        paper.click(each.table, each.row, each.column);
        ASSERT_TRUE(paper.cell());
        // The text before the first line feed is typed. The rest, starting with the line feed,
        // goes through the clipboard.
        const qsizetype breakAt = each.typed.indexOf(u'\n');
        if (breakAt < 0) {
            paper.type(each.typed);
        } else {
            paper.type(each.typed.left(breakAt));
            QApplication::clipboard()->setText(each.typed.mid(breakAt));
            paper.cell()->paste();
        }
        const int steps = paper.undoSteps();
        paper.key(Qt::Key_Return);
        EXPECT_FALSE(paper.cell());
        EXPECT_EQ(paper.text(), each.result);
        // The commit must add undo steps, and a single undo must restore the source exactly.
        EXPECT_GT(paper.undoSteps(), steps);
        paper.view()->undoEdit();
        EXPECT_EQ(paper.text(), each.source) << "one undo restores the row byte for byte";
    }
}

TEST(MarkdownPaperCells, escape_cancels_and_undo_inside_the_cell_undoes_only_the_draft)
{
    const QString text = u"| a | b |\n|---|---|\n| 1 | 2 |\n"_qs;
    CellPaper paper(text);
    paper.click(0, 1, 0);
    // draftChanged fires once when typing first makes the draft differ from the cell. It fires
    // again when undo in the cell brings it back.
    QSignalSpy drafts(paper.cells, &MarkdownPaperCells::draftChanged);
    paper.type(u"xy"_qs);
    EXPECT_EQ(drafts.size(), 1);
    EXPECT_TRUE(paper.cells->hasDraft());
    paper.cell()->undo();
    EXPECT_EQ(paper.cell()->toPlainText(), u"1"_qs);
    EXPECT_FALSE(paper.cells->hasDraft()) << "back to the cell's text";
    EXPECT_EQ(drafts.size(), 2);
    EXPECT_EQ(paper.text(), text);

    paper.type(u"zz"_qs);
    paper.key(Qt::Key_Escape);
    EXPECT_FALSE(paper.cell());
    EXPECT_EQ(paper.text(), text);
    // Escape discards the draft, so no undo step ever reaches the document.
    EXPECT_FALSE(paper.view()->document()->isUndoAvailable());
}

TEST(MarkdownPaperCells, tab_and_shift_tab_walk_the_cells_row_by_row)
{
    const QString text = u"| a | b |\n|---|---|\n| 1 | 2 |\n"_qs;
    CellPaper paper(text);
    paper.click(0, 0, 0);
    QList<Address> visited {*paper.address()};
    for (int i = 0; i < 3; ++i) {
        paper.key(Qt::Key_Tab);
        ASSERT_TRUE(paper.cell());
        visited.append(*paper.address());
    }
    // Tab walks row by row through the header and then the body: {0,0,0}, {0,0,1}, {0,1,0},
    // {0,1,1}.
    EXPECT_EQ(visited, (QList<Address> {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}}));

    paper.type(u"last"_qs);
    paper.key(Qt::Key_Tab);
    EXPECT_FALSE(paper.cell()) << "Tab in the last cell commits and closes";
    EXPECT_EQ(paper.text(), u"| a | b |\n|---|---|\n| 1 | last |\n"_qs) << "no row added";

    paper.click(0, 1, 0);
    paper.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(paper.address(), (Address {0, 0, 1}));
    paper.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(paper.address(), (Address {0, 0, 0}));
    paper.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(paper.cell()) << "Shift+Tab in the first cell commits and closes";
}

TEST(MarkdownPaperCells, a_click_on_another_cell_commits_and_the_next_cell_commits_too)
{
    // The second cell lies in the same row, in a later row, or in a later table, whose place the
    // first commit moved.
    const QString text = u"| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\n| c |\n|---|\n| 5 |\n"_qs;
    struct Case {
        const char *name;
        Address second;
        QString result;
    };
    const QList<Case> cases {
        {"same row", {0, 1, 1},
            u"| a | b |\n|---|---|\n| one | two |\n| 3 | 4 |\n\n| c |\n|---|\n| 5 |\n"_qs},
        {"later row", {0, 2, 0},
            u"| a | b |\n|---|---|\n| one | 2 |\n| two | 4 |\n\n| c |\n|---|\n| 5 |\n"_qs},
        {"later table", {41, 1, 0},
            u"| a | b |\n|---|---|\n| one | 2 |\n| 3 | 4 |\n\n| c |\n|---|\n| two |\n"_qs},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        CellPaper paper(text);
        paper.click(0, 1, 0);
        paper.type(u"one"_qs);
        paper.click(each.second.table, each.second.row, each.second.column);
        ASSERT_TRUE(paper.cell());
        Address expected = each.second;
        if (expected.table > 0)
            expected.table += 2;
        EXPECT_EQ(*paper.address(), expected);
        paper.type(u"two"_qs);
        paper.key(Qt::Key_Return);
        EXPECT_FALSE(paper.cell()) << "the second commit is not refused";
        EXPECT_EQ(paper.text(), each.result);
    }
}

TEST(MarkdownPaperCells, a_table_command_commits_an_open_cell_in_an_earlier_table_first)
{
    // The second table starts at offset 19. The command targets it while a cell of the first table
    // is still open with a longer draft.
    const QString text = u"| a |\n|---|\n| 1 |\n\n| c |\n|---|\n| 5 |\n"_qs;
    CellPaper paper(text);
    paper.click(0, 1, 0);
    paper.type(u"longer"_qs);
    ASSERT_TRUE(paper.cells->applyTableCommand({19, 1, 0}, MarkdownTableCommand::rowBelow));
    EXPECT_FALSE(paper.cell());
    EXPECT_EQ(paper.text(), u"| a |\n|---|\n| longer |\n\n| c |\n|---|\n| 5 |\n|  |\n"_qs);
    // Two undos are needed: one takes back the new row and one takes back the committed cell.
    paper.view()->undoEdit();
    paper.view()->undoEdit();
    EXPECT_EQ(paper.text(), text);
}

TEST(MarkdownPaperCells, the_table_actions_menu_disables_what_does_not_apply_there)
{
    const auto disabled = [](QMenu *menu) {
        QStringList titles;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator() && !action->isEnabled())
                titles.append(action->text());
        }
        return titles;
    };
    CellPaper paper(u"| a |\n|---|\n| 1 |\n"_qs);
    paper.click(0, 0, 0);
    ASSERT_TRUE(paper.cell());
    std::unique_ptr<QMenu> header(paper.cell()->tableActionsMenu());
    // In the single-column table, the header disables row insertion above it, deleting its row and
    // deleting the only column. A body row disables only column deletion.
    EXPECT_EQ(disabled(header.get()), QStringList({"Insert Row Above", "Delete Row", "Delete Column"}));
    paper.key(Qt::Key_Escape);
    paper.click(0, 1, 0);
    std::unique_ptr<QMenu> body(paper.cell()->tableActionsMenu());
    EXPECT_EQ(disabled(body.get()), QStringList({"Delete Column"}));

    // A command from the cell's own menu commits the draft, then edits the table.
    paper.type(u"x"_qs);
    body->actions().at(1)->trigger(); // Insert Row Below
    EXPECT_EQ(paper.text(), u"| a |\n|---|\n| x |\n|  |\n"_qs);
}

namespace {

struct ChangedUnderneath {
    // A table with one column, the row whose first cell is opened, and the whole text that
    // replaces the document while the draft is open.
    const char *name;
    QString source;
    qsizetype row;
    QString replaced; // the whole text after the change elsewhere
};

void expectRefusedCommit(const ChangedUnderneath &each)
{
    SCOPED_TRACE(each.name);
    CellPaper paper(each.source);
    paper.click(0, each.row, 0);
    ASSERT_TRUE(paper.cell());
    paper.type(u"draft"_qs);

    // Another window on the same document replaces the text.
    QTextCursor all(paper.view()->document());
    all.select(QTextCursor::Document);
    all.insertText(each.replaced);
    paper.settle();
    ASSERT_TRUE(paper.cell());
    // The editor reports beforehand that the row can no longer be replaced. Return and
    // finishEditing then both fail, and the editor stays open with the draft.
    EXPECT_FALSE(paper.cell()->canReplaceRow());
    paper.key(Qt::Key_Return);
    ASSERT_TRUE(paper.cell()) << "refused: the editor stays open";
    EXPECT_EQ(paper.cell()->toPlainText(), u"draft"_qs);
    EXPECT_EQ(paper.text(), each.replaced);
    EXPECT_FALSE(paper.cells->finishEditing());

    // Escape still closes the editor, leaving the replaced text as it is.
    paper.key(Qt::Key_Escape);
    EXPECT_FALSE(paper.cell()) << "cancelling is always possible";
    EXPECT_EQ(paper.text(), each.replaced);
}

} // namespace

TEST(MarkdownPaperCells, a_row_changed_underneath_refuses_the_commit_and_keeps_the_draft)
{
    const QList<ChangedUnderneath> cases {
        {"row edited", u"| a |\n|---|\n| 1 |\n"_qs, 1, u"| a |\n|---|\n| 9 |\n"_qs},
        // The same text still stands at the row's place, but it is no longer that row of a
        // table: the delimiter row was spoiled.
        {"no table any more", u"| a |\n|---|\n|   |\n"_qs, 1, u"| a |\n|-x-|\n|   |\n"_qs},
        // Identical empty rows: the table moved down by one row's length, and another row of it
        // now stands where the edited one stood.
        {"identical row of a moved table", u"| a |\n|---|\n|   |\n|   |\n"_qs, 2,
            u"xxxx\n\n| a |\n|---|\n|   |\n|   |\n"_qs},
    };
    for (const ChangedUnderneath &each : cases)
        expectRefusedCommit(each);
}
