/*
 * Checks that UndoStepNames reports a name for the document's next undo and redo step. Steps made
 * inside a Scope, or named afterwards with nameLastStep, carry that title, and plain typing stays
 * unnamed. The namedEdit helper wraps one replacement in a Scope and breaks coalescing on both
 * sides, so the edit becomes an undo step of its own. The tests follow names through undo and
 * redo, through a new edit that drops the redo steps, through an empty scope and through replacing
 * the page.
 */
#include "UndoStepNames.h"

#include <gtest/gtest.h>

#include "EditorTestSupport.h"

#include <QTest>

using namespace EditorTest;

namespace {

// Replaces [from, to) as one named step, the way the paper's commands edit.
void namedEdit(InkTextView &view, const QString &title, int from, int to, const QString &text)
{
    UndoStepNames::Scope named(*view.undoStepNames(), title);
    // Breaking coalescing first keeps the typing before this edit from merging into the named
    // step, and the break after it keeps later typing out of the step.
    view.breakUndoCoalescing();
    QTextCursor cursor(view.document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    // The edit block makes removing the selection and inserting the text a single undo step, so
    // one name covers both.
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    view.breakUndoCoalescing();
}

} // namespace

TEST(UndoStepNames, follow_undo_redo_and_typing)
{
    auto view = makeView(QStringLiteral("one two"));
    view->setFocus();
    UndoStepNames &names = *view->undoStepNames();
    EXPECT_EQ(names.undoName(), QString());

    // Typing, then a named replacement (a selection replaced: several commands in one step), then
    // typing again.
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view.get(), QStringLiteral(" ab"));
    // Replaces "one" (positions 0 to 3) with "ONE" as a named step that sits between two runs of
    // plain typing.
    namedEdit(*view, QStringLiteral("Insert Table"), 0, 3, QStringLiteral("ONE"));
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view.get(), QStringLiteral("cd"));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("ONE two abcd"));
    EXPECT_EQ(names.undoName(), QString()) << "plain typing is unnamed";

    // Undo takes back only the "cd" typed after the named step, which leaves the named step as the
    // next one to undo.
    view->undoEdit();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("ONE two ab"));
    EXPECT_EQ(names.undoName(), QStringLiteral("Insert Table"));
    EXPECT_EQ(names.redoName(), QString());
    view->undoEdit();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("one two ab"));
    EXPECT_EQ(names.undoName(), QString());
    EXPECT_EQ(names.redoName(), QStringLiteral("Insert Table"));
    view->redoEdit();
    EXPECT_EQ(names.undoName(), QStringLiteral("Insert Table"));

    // A new step after an undo drops the steps that could have been redone, names and all.
    view->undoEdit();
    // The text is "one two ab" at this point, so positions 4 to 7 hold "two", and replacing it
    // with "2" gives "one 2 ab". The pending redo of "Insert Table" is discarded.
    namedEdit(*view, QStringLiteral("Delete Row"), 4, 7, QStringLiteral("2"));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("one 2 ab"));
    EXPECT_EQ(names.undoName(), QStringLiteral("Delete Row"));
    view->undoEdit();
    EXPECT_EQ(names.redoName(), QStringLiteral("Delete Row"));
    view->redoEdit();
    // Redoing the only step left to redo leaves an empty redo side, so no redo name may remain
    // either.
    EXPECT_FALSE(view->document()->isRedoAvailable());
    EXPECT_EQ(names.redoName(), QString());
}

TEST(UndoStepNames, a_name_given_for_an_edit_that_changed_nothing_is_not_kept_for_the_next)
{
    auto view = makeView(QStringLiteral("text"));
    view->setFocus();
    {
        // The scope opens and closes with no edit in between, so its title must not attach to the
        // step typed next.
        UndoStepNames::Scope named(*view->undoStepNames(), QStringLiteral("Insert Table"));
    }
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view.get(), QStringLiteral("!"));
    EXPECT_EQ(view->undoStepNames()->undoName(), QString());
}

TEST(UndoStepNames, a_step_can_be_named_after_it_was_made)
{
    auto view = makeView(QStringLiteral("text"));
    UndoStepNames &names = *view->undoStepNames();
    // A fresh view has nothing to undo, so naming the last step must have no effect.
    names.nameLastStep(QStringLiteral("Insert Link")); // nothing to undo yet: nothing named
    EXPECT_EQ(names.undoName(), QString());

    view->setFocus();
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view.get(), QStringLiteral("!"));
    // The break keeps the typed "!" in its own unnamed step, apart from the inserted link.
    view->breakUndoCoalescing();
    QTextCursor cursor(view->document());
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("[link](url) "));
    cursor.endEditBlock();
    names.nameLastStep(QStringLiteral("Insert Link"));
    EXPECT_EQ(names.undoName(), QStringLiteral("Insert Link"));
    view->undoEdit();
    EXPECT_EQ(names.undoName(), QString()) << "the typing below keeps no name";
    EXPECT_EQ(names.redoName(), QStringLiteral("Insert Link"));
}

TEST(UndoStepNames, a_new_page_forgets_the_names)
{
    auto view = makeView(QStringLiteral("text"));
    namedEdit(*view, QStringLiteral("Insert Table"), 0, 0, QStringLiteral("| a |\n"));
    // Replacing the whole text must clear both names, and the step typed afterwards must not pick
    // up the old title.
    view->setPlainText(QStringLiteral("other"));
    EXPECT_EQ(view->undoStepNames()->undoName(), QString());
    EXPECT_EQ(view->undoStepNames()->redoName(), QString());
    view->setFocus();
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view.get(), QStringLiteral("!"));
    EXPECT_EQ(view->undoStepNames()->undoName(), QString());
}
