/*
 * Drives FindReplaceBar against a plain QTextEdit holding "One fish, two fish,\nred Fish, blue
 * fish.", where the word appears four times and once with a capital. The fixture shows and
 * activates a window with the editor, the bar and a trailing line edit. Helpers find the bar's
 * parts by object name, so renaming those child widgets breaks every test. The cases cover
 * counting that ignores case, stepping with wrap-around, case matching, searching from the caret,
 * seeding from a one-line selection, closing with Escape, replacing one match or all of them,
 * read-only editors and searching while the bar is hidden.
 */
#include "find/FindReplaceBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

class FindReplaceBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        editor = new QTextEdit(window.get());
        editor->setAcceptRichText(false);
        editor->setPlainText(QStringLiteral("One fish, two fish,\nred Fish, blue fish."));
        bar = new FindReplaceBar(window.get());
        bar->setEditor(editor);
        layout->addWidget(editor);
        layout->addWidget(bar);
        // Something after the bar in the focus chain, where focus would drift when the bar hides.
        layout->addWidget(new QLineEdit(window.get()));
        window->resize(600, 400);
        window->show();
        // Focus and visibility checks only hold once the window is really on screen and active.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
    }

    // Looks a part up by object name and fails the test, without crashing at the lookup, when it
    // is absent.
    template<typename T> T *part(const char *name) const
    {
        T *widget = bar->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QLineEdit *searchField() const { return part<QLineEdit>("searchField"); }
    QLineEdit *replaceField() const { return part<QLineEdit>("replaceField"); }
    QString count() const { return part<QLabel>("matchCount")->text(); }
    QString selection() const { return editor->textCursor().selectedText(); }
    int selectionStart() const { return editor->textCursor().selectionStart(); }

    void placeCaret(int position)
    {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(position);
        editor->setTextCursor(cursor);
    }

    // Selecting the field first makes the typed text replace the previous search instead of being
    // appended to it.
    void search(const QString &text)
    {
        searchField()->selectAll();
        QTest::keyClicks(searchField(), text);
    }

    std::unique_ptr<QWidget> window;
    QTextEdit *editor = nullptr;
    FindReplaceBar *bar = nullptr;
};

TEST_F(FindReplaceBarTest, typingASearchSelectsTheFirstMatchAndCountsThem)
{
    EXPECT_FALSE(bar->isVisible());
    bar->showFind();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(replaceField()->isVisible());
    EXPECT_TRUE(searchField()->hasFocus());

    search("fish");
    // After setPlainText the caret is at 0, so the first match is at 4. "Fish" is counted too:
    // matching ignores case by default.
    EXPECT_EQ(selectionStart(), 4);
    EXPECT_EQ(count(), QStringLiteral("1 of 4"));

    search("whale");
    EXPECT_EQ(count(), QStringLiteral("No matches"));
    // With no match there is nothing to step to, so the next button is disabled.
    EXPECT_FALSE(part<QToolButton>("nextButton")->isEnabled());
}

TEST_F(FindReplaceBarTest, enterAndShiftEnterStepThroughMatchesAndWrapAround)
{
    bar->showFind();
    search("fish");
    // Matches start at 4, 14, 24 and 35.
    QTest::keyClick(searchField(), Qt::Key_Return);
    EXPECT_EQ(selectionStart(), 14);
    QTest::keyClick(searchField(), Qt::Key_Enter);
    QTest::keyClick(searchField(), Qt::Key_Return);
    EXPECT_EQ(selectionStart(), 35);
    EXPECT_EQ(count(), QStringLiteral("4 of 4"));
    QTest::keyClick(searchField(), Qt::Key_Return);
    EXPECT_EQ(selectionStart(), 4) << "wraps to the start";

    QTest::keyClick(searchField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(selectionStart(), 35) << "wraps back to the end";
    EXPECT_EQ(count(), QStringLiteral("4 of 4"));
    // Stepping back from 35 reaches 24 and leaves the keys in the search field.
    bar->findPrevious();
    EXPECT_EQ(selectionStart(), 24);
    EXPECT_TRUE(searchField()->hasFocus());
}

TEST_F(FindReplaceBarTest, matchCaseNarrowsTheMatches)
{
    bar->showFind();
    search("Fish");
    EXPECT_EQ(count(), QStringLiteral("1 of 4"));
    // Turning on match case searches again: only the capitalised word at 24 is left, so the count
    // is "1 of 1".
    part<QToolButton>("matchCaseButton")->click();
    EXPECT_EQ(selectionStart(), 24);
    EXPECT_EQ(selection(), QStringLiteral("Fish"));
    EXPECT_EQ(count(), QStringLiteral("1 of 1"));
}

TEST_F(FindReplaceBarTest, searchesFromTheCaretAndFollowsEdits)
{
    // Position 20 is the start of the second line, so the search starts at the first match after
    // it, at 24, the third of four.
    placeCaret(20);
    bar->showFind();
    search("fish");
    EXPECT_EQ(selectionStart(), 24);
    EXPECT_EQ(count(), QStringLiteral("3 of 4"));

    // Inserting another "fish " at the start adds an earlier match. The count follows the edit
    // later rather than at once, hence the wait, and the current match becomes the fourth of five.
    QTextCursor(editor->document()).insertText(QStringLiteral("fish "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == QStringLiteral("4 of 5"); }, 2000))
        << count().toStdString();
}

TEST_F(FindReplaceBarTest, findOpensSeededWithASingleLineSelection)
{
    // Selecting 24 to 28 (the word "Fish") fills the search field with it and selects the field's
    // text. The count shows the selection as match 3 of 4.
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(24);
    cursor.setPosition(28, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    bar->showFind();
    EXPECT_EQ(searchField()->text(), QStringLiteral("Fish"));
    EXPECT_EQ(searchField()->selectedText(), QStringLiteral("Fish"));
    EXPECT_EQ(count(), QStringLiteral("3 of 4"));

    // A selection across lines is not a search.
    bar->hide();
    searchField()->clear();
    // A selection from 0 to 28 crosses the newline, so opening the bar leaves the cleared field
    // empty.
    cursor.setPosition(0);
    cursor.setPosition(28, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    bar->showFind();
    EXPECT_TRUE(searchField()->text().isEmpty());
}

TEST_F(FindReplaceBarTest, escapeClosesAndReturnsFocusToTheEditor)
{
    bar->showReplace();
    QSignalSpy closed(bar, &FindReplaceBar::closed);
    replaceField()->setFocus();
    // Escape hides the bar and emits closed whether the keys are in the replace field or on a tool
    // button. The keys go back to the editor, not to the next widget in the focus chain.
    QTest::keyClick(replaceField(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(editor->hasFocus());

    bar->showFind();
    part<QToolButton>("matchCaseButton")->setFocus();
    QTest::keyClick(part<QToolButton>("matchCaseButton"), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(closed.count(), 2);
}

TEST_F(FindReplaceBarTest, replaceSelectsFirstThenReplacesAndMovesOn)
{
    bar->showReplace();
    EXPECT_TRUE(replaceField()->isVisible());
    search("fish");
    placeCaret(0);
    replaceField()->setText(QStringLiteral("cod"));

    // With the caret at 0 and no match selected, the first press only selects the match at 4.
    bar->replace();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("One fish, two fish,\nred Fish, blue fish."))
        << "a first press only selects";
    EXPECT_EQ(selectionStart(), 4);

    // Return in the replace field replaces the selected match and selects the next one. "cod" is a
    // character shorter, so the match that was at 14 is now at 13, the first of the three left.
    QTest::keyClick(replaceField(), Qt::Key_Return);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("One cod, two fish,\nred Fish, blue fish."));
    EXPECT_EQ(selectionStart(), 13);
    EXPECT_EQ(count(), QStringLiteral("1 of 3"));
}

TEST_F(FindReplaceBarTest, replaceAllIsOneUndoStep)
{
    // Starting with empty undo stacks proves below that all four replacements form one undo step.
    editor->document()->clearUndoRedoStacks();
    bar->showReplace();
    search("fish");
    replaceField()->setText(QStringLiteral("fishes"));

    part<QToolButton>("replaceAllButton")->click();
    // Each match is replaced once even though "fishes" contains the search text again. The
    // capitalised match takes the replacement as typed.
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("One fishes, two fishes,\nred fishes, blue fishes."));
    EXPECT_EQ(count(), QStringLiteral("Replaced 4"));

    editor->undo();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("One fish, two fish,\nred Fish, blue fish."));
    EXPECT_FALSE(editor->document()->isUndoAvailable());
}

TEST_F(FindReplaceBarTest, replaceAllWithEmptyReplacementDeletesEveryMatch)
{
    bar->showReplace();
    search("fish");
    EXPECT_EQ(bar->replaceAll(), 4);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("One , two ,\nred , blue ."));
    // The empty replacement left no match, so a second pass replaces nothing and returns 0.
    EXPECT_EQ(bar->replaceAll(), 0);
}

TEST_F(FindReplaceBarTest, aReadOnlyEditorIsSearchedButNotChanged)
{
    editor->setReadOnly(true);
    bar->showReplace();
    search("fish");
    // A read-only editor cannot be changed, so replace all is disabled and returns 0. Stepping
    // from the match at 4 to 14 still works.
    EXPECT_FALSE(part<QToolButton>("replaceAllButton")->isEnabled());
    EXPECT_EQ(bar->replaceAll(), 0);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("One fish, two fish,\nred Fish, blue fish."));
    bar->findNext();
    EXPECT_EQ(selectionStart(), 14);
}

TEST_F(FindReplaceBarTest, findNextWithoutASearchOpensTheBar)
{
    // With no search yet, findNext opens the bar and gives it the keys instead of selecting
    // anything.
    bar->findNext();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(searchField()->hasFocus());
    EXPECT_FALSE(editor->textCursor().hasSelection());
}

TEST_F(FindReplaceBarTest, keepsSearchingWhileClosed)
{
    bar->showFind();
    search("blue");
    QTest::keyClick(searchField(), Qt::Key_Escape);
    placeCaret(0);
    // The search text is kept after Escape, so findNext still selects the next match from the
    // caret while the bar stays hidden.
    bar->findNext();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(selection(), QStringLiteral("blue"));
}

} // namespace
