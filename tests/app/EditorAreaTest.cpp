/*
 * Exercises EditorArea, the widget that shows one page's text on the paper, by sending it key
 * events, posting jumps on the NotificationBus and asking it to validate and perform commands.
 * Some tests use a bare editor. Others go through shownEditor, which shows the editor in an active
 * window, gives the text view the keys and lets layout and styling settle. The cases check that
 * reported edits keep the page's own line endings, that showing new text for the same page is no
 * edit, and how markdown styling follows raw mode. They also check that Edit-menu commands act on
 * an open table cell's draft until finishEditing commits it into the page.
 */
#include "content/EditorArea.h"

#include <gtest/gtest.h>

#include "InkAttribute.h"
#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "MarkdownPaperCellEditor.h"
#include "MarkdownPaperCells.h"
#include "PaperEditorCoordinator.h"
#include "PaperStage.h"
#include "QuietButton.h"
#include "commands/Command.h"
#include "commands/CommandState.h"
#include "support/NotificationBus.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {

// An editor showing `page` in a window of its own, styled and with the keys.
EditorArea *shownEditor(QWidget &window, const QString &page)
{
    // The window is the parent, so the editor is deleted with the caller's window and the caller
    // never deletes it.
    auto *editor = new EditorArea(&window);
    window.resize(900, 700);
    editor->resize(900, 700);
    editor->setPage(QUuid::createUuid(), page);
    window.show();
    // Making the window active and focusing the text view lets a cell opened later take the keys
    // the way it would in use.
    QApplication::setActiveWindow(&window);
    editor->textView()->setFocus();
    // Each round handles queued events, then makes the coordinator's pending update run now, so a
    // round also flushes what the previous one queued before the caller inspects layout or cells.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        editor->paperEditor()->coordinator()->flushUpdate();
    }
    return editor;
}

} // namespace

TEST(EditorArea, reportsEditsWithThePagesOwnLineEndingsAndNonBreakingSpaces)
{
    // Each case holds the page as loaded, the text of one synthetic key press and the whole text
    // textEdited must carry. For example, with "# A\r\nb\r\n" and "x", the report is "#
    // A\r\nb\r\nx": the CR LF pairs are not turned into LF, and a lone CR or a non-breaking space
    // comes back unchanged.
    const struct {
        QString page;
        QString typed;
        QString reported;
    } cases[] = {
        {QStringLiteral("# A\r\nb\r\n"), QStringLiteral("x"), QStringLiteral("# A\r\nb\r\nx")},
        {QStringLiteral("a\rb"), QStringLiteral("x"), QStringLiteral("a\rbx")},
        {QStringLiteral("a\nb"), QStringLiteral("x"), QStringLiteral("a\nbx")},
        {QStringLiteral("1\u00A0000 words"), QStringLiteral(">"), QStringLiteral("1\u00A0000 words>")},
    };
    for (const auto &c : cases) {
        EditorArea editor;
        editor.setPage(QUuid::createUuid(), c.page);
        // Before any edit, text() must give back the page exactly as loaded.
        EXPECT_EQ(editor.text(), c.page);
        QSignalSpy edits(&editor, &EditorHost::textEdited);
        // Key_unknown with a text inserts just those characters. Every expected report ends with
        // them, so after setPage the caret sits at the end of the page.
        QTest::sendKeyEvent(QTest::Click, editor.textView(), Qt::Key_unknown, c.typed, Qt::NoModifier);
        // One key press must give exactly one textEdited signal, carrying the full text.
        ASSERT_EQ(edits.count(), 1);
        EXPECT_EQ(edits.at(0).at(0).toString(), c.reported);
    }
}

TEST(EditorArea, keySoundsComeFromTheKeyEventsAloneNeverAlsoFromTheDesk)
{
    EditorArea editor;
    editor.setPage(QUuid::createUuid(), QStringLiteral("a"));
    auto *stage = editor.findChild<PaperStage *>();
    ASSERT_NE(stage, nullptr);
    int played = 0;
    // Replaces the stage's sound hook with a counter, so any sound the stage would play for a
    // stroke is counted and none is heard.
    stage->strokeSound = [&played](StrokeKind, double, TypewriterSound) { ++played; };
    int events = 0;
    QObject::connect(&editor, &EditorHost::keyEvent, [&events](const InkKeyEvent &) { ++events; });
    QTest::keyClick(editor.textView(), Qt::Key_X);
    QTest::keyClick(editor.textView(), Qt::Key_Space);
    // Two clicks make four keyEvent signals, one for each press and one for each release. Because
    // no stage sound is counted, sound comes only from whoever listens to keyEvent.
    EXPECT_EQ(events, 4); // each key down and up, for the sampler
    EXPECT_EQ(played, 0);
}

TEST(EditorArea, showingTheDocumentsTextIsNotAnEditAndKeepsTheCaret)
{
    EditorArea editor;
    QSignalSpy edits(&editor, &EditorHost::textEdited);
    const QUuid id = QUuid::createUuid();
    editor.setPage(id, QStringLiteral("first version"));
    QTextCursor cursor = editor.textView()->textCursor();
    cursor.setPosition(5);
    editor.textView()->setTextCursor(cursor);
    // A second setPage with the same id replaces the text without emitting textEdited. The caret
    // stays at 5, which lies inside the unchanged "first".
    editor.setPage(id, QStringLiteral("first, second version"));
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(editor.textView()->textCursor().position(), 5);
}

TEST(EditorArea, selectsTheRangeOfAJumpAddressedToItsPageOnly)
{
    EditorArea editor;
    const QUuid id = QUuid::createUuid();
    editor.setPage(id, QStringLiteral("intro\r\n## Usage\r\ntext"));
    // Posts a jump the way other panes do: pageID names the target page, and range is a location
    // and a length.
    const auto jump = [](const QUuid &page, int location, int length) {
        NotificationBus::shared().post(NotificationBus::jumpToRange, {},
            {{QStringLiteral("pageID"), QVariant::fromValue(page)},
                {QStringLiteral("range"), QVariantList {location, length}}});
    };
    // A jump for another page's id must leave this editor's selection alone.
    jump(QUuid::createUuid(), 0, 5);
    EXPECT_FALSE(editor.textView()->textCursor().hasSelection());
    // Offsets count in the page's own text: "intro" is 5, CR LF adds 2, so "## Usage" starts at 7
    // and is 8 long.
    jump(id, 7, 8); // "## Usage", counted with the CR LF before it
    EXPECT_EQ(editor.textView()->textCursor().selectedText(), QStringLiteral("## Usage"));
    jump(id, 100, 5); // beyond the end: clamped, nothing selected
    EXPECT_FALSE(editor.textView()->textCursor().hasSelection());
}

TEST(EditorArea, stylesMarkdownOnThePaperAndShowsTheRawSourceWhenAsked)
{
    EditorArea editor;
    editor.resize(800, 600);
    editor.show();
    editor.setPage(
        QUuid::createUuid(), QStringLiteral("# Title\n\nbody text\n\n| a | b |\n|---|---|\n| 1 | 2 |\n"));
    InkTextView *view = editor.paperEditor()->textView();
    const auto settle = [&] {
        QCoreApplication::processEvents();
        editor.paperEditor()->coordinator()->flushUpdate();
    };
    settle();
    const auto hidden = [&](int position) {
        // Reports whether the character at a position is laid out with the hiddenGlyph attribute,
        // that is, not drawn.
        return view->inkLayout()->formatAt(position).hasProperty(InkAttribute::hiddenGlyph);
    };
    EXPECT_TRUE(hidden(0)) << "the number sign steps aside while the caret is elsewhere";
    EXPECT_TRUE(view->inkLayout()->paperElementAt(20).has_value()) << "the table is drawn as a grid";
    ASSERT_TRUE(view->tableMenu);

    // Raw mode turns off both the hidden marks and the table grid. The layout changes only after
    // settle runs the coordinator's update.
    editor.setShowsRawMarkdown(true);
    settle();
    EXPECT_FALSE(hidden(0));
    EXPECT_FALSE(view->inkLayout()->paperElementAt(20).has_value());

    editor.setShowsRawMarkdown(false);
    settle();
    EXPECT_TRUE(hidden(0));
}

TEST(EditorArea, theEditMenuNamesTheUndoStepAndActsOnAnOpenTableCell)
{
    QWidget window;
    EditorArea *editor = shownEditor(window, QStringLiteral("| a | b |\r\n|---|---|\r\n| 1 | 2 |\r\n"));
    // The state starts enabled, so validateCommand is what disables a command or gives it a title.
    const auto state = [&](const QString &command) {
        CommandState result;
        result.enabled = true;
        editor->validateCommand(command, {}, result);
        return result;
    };

    // A table command names its step.
    ASSERT_TRUE(editor->cells()->applyTableCommand({0, 1, 0}, MarkdownTableCommand::rowBelow));
    // The undo title names the step the table command recorded. After that step is undone, redo
    // takes the name and undo falls back to the bare title because nothing is left to undo.
    EXPECT_EQ(state(Command::undo).title, QStringLiteral("&Undo Insert Row Below"));
    editor->performCommand(Command::undo, {});
    EXPECT_EQ(state(Command::redo).title, QStringLiteral("&Redo Insert Row Below"));
    EXPECT_EQ(state(Command::undo).title, QStringLiteral("&Undo"));

    // While a cell has the keys, the Edit menu works on the cell's draft.
    MarkdownPaperCellEditor *cell = editor->cells()->openCell({0, 1, 1});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->hasFocus());
    QSignalSpy drafts(editor, &EditorHost::editingDraftChanged);
    QTest::keyClicks(cell, QStringLiteral("xy"));
    // Typing two characters signals the draft only once, when it begins.
    ASSERT_EQ(drafts.count(), 1);
    EXPECT_TRUE(drafts.last().at(0).toBool());
    EXPECT_TRUE(state(Command::undo).enabled);
    // Markdown formatting is disabled while a cell holds the keys, but undo stays enabled.
    EXPECT_FALSE(state(Command::applyMarkdownBold).enabled);
    editor->performCommand(Command::undo, {});
    // A single undo takes back both typed characters and leaves the cell's own "2".
    EXPECT_EQ(cell->toPlainText(), QStringLiteral("2"));
    editor->performCommand(Command::selectAll, {});
    EXPECT_EQ(cell->textCursor().selectedText(), QStringLiteral("2"));
    editor->performCommand(Command::cut, {});
    EXPECT_EQ(cell->toPlainText(), QString());
    // Cut emptied the cell and paste puts "2" back, so typing "0" makes the draft "20".
    editor->performCommand(Command::paste, {});
    QTest::keyClicks(cell, QStringLiteral("0"));
    EXPECT_EQ(editor->text(), QStringLiteral("| a | b |\r\n|---|---|\r\n| 1 | 2 |\r\n"))
        << "the paper is untouched";

    // Saving commits the cell first, into the page's own line endings.
    ASSERT_TRUE(editor->finishEditing());
    EXPECT_FALSE(editor->cells()->activeCell());
    EXPECT_EQ(editor->text(), QStringLiteral("| a | b |\r\n|---|---|\r\n| 1 | 20 |\r\n"));
    ASSERT_FALSE(drafts.isEmpty());
    EXPECT_FALSE(drafts.last().at(0).toBool()) << "the draft is in the page now";
}

TEST(EditorArea, theTableButtonOffersInsertTableFirstThenTheOpenCellsCommands)
{
    QWidget window;
    EditorArea *editor = shownEditor(window, QStringLiteral("Intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\n"));
    QuietButton *tableButton = nullptr;
    // The button is found by its accessible name, so that name has to stay "Table".
    for (QuietButton *button : window.findChildren<QuietButton *>()) {
        if (button->accessibleName() == QStringLiteral("Table"))
            tableButton = button;
    }
    ASSERT_TRUE(tableButton);
    // The menu runs its own loop: read it once it is up, then close it.
    const auto menuItems = [&] {
        QStringList items;
        QTimer poll;
        // Clicking the button opens the menu in its own loop and does not return until the menu
        // closes. The timer polls every 10 ms for the active popup, records its items (a separator
        // as "-"), then closes the menu so click() can return.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            poll.stop();
            for (QAction *action : menu->actions())
                items << (action->isSeparator() ? QStringLiteral("-") : action->text());
            menu->close();
        });
        poll.start(10);
        tableButton->click();
        return items;
    };

    EXPECT_EQ(menuItems(), QStringList {QStringLiteral("Insert Table…")}) << "outside a table";

    // With a cell open, the menu keeps "Insert Table…" first, then a separator, then the commands
    // for the cell's table.
    ASSERT_TRUE(editor->cells()->openCell({7, 1, 1}));
    const QStringList inCell = menuItems();
    ASSERT_GT(inCell.size(), 2);
    EXPECT_EQ(inCell.mid(0, 2), (QStringList {QStringLiteral("Insert Table…"), QStringLiteral("-")}));
    EXPECT_TRUE(inCell.contains(QStringLiteral("Insert Row Below")));
}
