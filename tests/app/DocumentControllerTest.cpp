/*
 * Drives DocumentController and DocumentWindow end to end without running the event loop: opening,
 * reporting unreadable files, restoring drafts, numbering untitled documents, closing and
 * quitting, renaming, focus mode, window placement and saving. Application builds the whole stack
 * over a temporary folder that holds the settings, drafts and recents files. It replaces the close
 * prompt and the error alert with recorders, so each test reads errors and questions instead of
 * dialogs. Tests type through the editor's text view and then check the document, the file on
 * disk, the drafts and the recents list.
 */
#include "shell/DocumentController.h"

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "FakeAppearance.h"
#include "MarkdownPaperCellEditor.h"
#include "MarkdownPaperCells.h"
#include "commands/Command.h"
#include "commands/CommandDispatcher.h"
#include "content/EditorArea.h"
#include "content/EditorHost.h"
#include "document/DocumentError.h"
#include "document/DraftStore.h"
#include "document/MarkdownDocument.h"
#include "document/RecentDocuments.h"
#include "find/FindReplaceBar.h"
#include "settings/WendlePreferences.h"
#include "shell/WendleAppDelegate.h"
#include "window/DocumentToolbar.h"
#include "window/DocumentWindow.h"
#include "window/SaveFailureNotice.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

namespace {

// The application without its event loop: controller, delegate and menus over private folders,
// with the close question and the error alert answered by the test.
struct Application {
    // Declared first, so the temporary folder is removed last, after every member that writes into
    // it.
    QTemporaryDir dir;
    QSettings settings {dir.filePath(QStringLiteral("Wendle.conf")), QSettings::IniFormat};
    FakeAppearance appearance;
    WendlePreferences preferences {&settings, &appearance};
    DraftStore drafts {dir.filePath(QStringLiteral("Autosave"))};
    RecentDocuments recents {dir.filePath(QStringLiteral("recent.json"))};
    CommandDispatcher dispatcher;
    // Members are built in declaration order, so the controller finds preferences, drafts, recents
    // and dispatcher ready, and the delegate finds the controller.
    DocumentController controller {&preferences, &drafts, &recents, dispatcher};
    WendleAppDelegate delegate {&preferences, &controller, dispatcher};
    // Each error alert is recorded as its kind and the file name it reports.
    QList<std::pair<DocumentError::Kind, QString>> errors;
    QList<QString> questions;
    // The answer every close prompt gives; cancel until a test changes it.
    DocumentController::CloseChoice answer = DocumentController::CloseChoice::cancel;

    Application()
    {
        delegate.makeMainMenu();
        // Each new window gets the main menu, so menu commands can be reached in every test.
        controller.setWindowSetup(
            [this](DocumentWindow *window) { delegate.installMainMenu(window->menuBar()); });
        controller.setErrorPresenter([this](const DocumentError &error, QWidget *) {
            errors.append({error.kind(), error.fileName()});
        });
        controller.setClosePrompt([this](MarkdownDocument *document, QWidget *) {
            questions.append(document->displayName());
            return answer;
        });
    }
    ~Application()
    {
        // The prompt is cleared first so that closing the leftover windows cannot call the
        // recording lambda, which captures this Application.
        controller.setClosePrompt({});
        for (DocumentWindow *window : controller.windows())
            window->closeQuietly();
    }

    QString file(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        writeBytes(path, bytes);
        return path;
    }
    // Waits up to two seconds for activation and ignores the result, so a test that needs an
    // active window must check it afterwards.
    static void activate(DocumentWindow *window)
    {
        QApplication::setActiveWindow(window);
        window->editor()->textView()->setFocus();
        waitUntil([window] { return window->isActiveWindow(); }, 2000);
    }
    // Sends the text as one key event with no key code, so it is inserted at the caret as if
    // typed.
    static void type(DocumentWindow *window, const QString &text)
    {
        QTest::sendKeyEvent(
            QTest::Click, window->editor()->textView(), Qt::Key_unknown, text, Qt::NoModifier);
    }
};

} // namespace

TEST(DocumentController, opensEachFileOnceAndRaisesTheWindowOfAFileAlreadyOpen)
{
    Application app;
    const QString a = app.file("a.md", "# A");
    const QString b = app.file("b.md", "# B");
    // A symbolic link to a.md, used below to show that a second path to the same file reaches the
    // same window.
    QFile::link(a, app.dir.filePath(QStringLiteral("link-to-a.md")));

    const QList<DocumentWindow *> opened = app.controller.openFiles({a, b});
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0)->document()->text(), QStringLiteral("# A"));
    EXPECT_EQ(opened.at(0)->editor()->text(), QStringLiteral("# A"));

    const QList<DocumentWindow *> again
        = app.controller.openFiles({a, app.dir.filePath(QStringLiteral("link-to-a.md"))});
    // Both paths, the file and the link to it, return the window already open, and no third window
    // appears.
    EXPECT_EQ(again, (QList<DocumentWindow *> {opened.at(0), opened.at(0)}));
    EXPECT_EQ(app.controller.windows().size(), 2);
    EXPECT_EQ(app.recents.paths(), (QStringList {b, a}));
}

TEST(DocumentController, reportsEachFileThatCannotOpenByNameAndOpensTheRest)
{
    Application app;
    // A folder named like a Markdown file, which is reported as a directory.
    QDir(app.dir.path()).mkdir(QStringLiteral("folder.md"));
    const QString huge = app.file("huge.md", {});
    // One byte over 50 MiB, so the file is reported as too large.
    QFile(huge).resize(qint64(50) * 1024 * 1024 + 1);
    const QString good = app.file("good.md", "fine");
    app.controller.newDocument();
    DocumentWindow *untitled = app.controller.windows().first();
    // This untitled window holds text, so the first file opened must not replace it.
    Application::type(untitled, QStringLiteral("draft text"));

    // latin1.md ends in the single byte 0xE9, which is not valid UTF-8, so it is reported as
    // invalid text.
    app.controller.openFiles({app.dir.filePath(QStringLiteral("missing.md")),
        app.dir.filePath(QStringLiteral("folder.md")), huge, app.file("latin1.md", "caf\xE9"), good});

    const QList<std::pair<DocumentError::Kind, QString>> expected {
        {DocumentError::Kind::notFound, QStringLiteral("missing.md")},
        {DocumentError::Kind::isDirectory, QStringLiteral("folder.md")},
        {DocumentError::Kind::tooLarge, QStringLiteral("huge.md")},
        {DocumentError::Kind::invalidText, QStringLiteral("latin1.md")},
    };
    // One error for each bad path, in the order given, while good.md still opens.
    EXPECT_EQ(app.errors, expected);
    ASSERT_EQ(app.controller.windows().size(), 2);
    EXPECT_EQ(app.controller.windows().first(), untitled); // it had text, so it stays
    EXPECT_EQ(untitled->document()->text(), QStringLiteral("draft text"));
    EXPECT_EQ(app.controller.windows().last()->document()->text(), QStringLiteral("fine"));
}

TEST(DocumentController, anUntouchedUntitledWindowMakesWayForTheFirstFileOpened)
{
    Application app;
    // With no paths and no drafts, launch opens one untitled window.
    app.controller.launch({});
    ASSERT_EQ(app.controller.windows().size(), 1);
    EXPECT_FALSE(app.controller.windows().first()->document()->hasFile());
    app.controller.openFiles({app.file("a.md", "A")});
    // The untouched untitled window was replaced by the file rather than kept beside it.
    ASSERT_EQ(app.controller.windows().size(), 1);
    EXPECT_TRUE(app.controller.windows().first()->document()->hasFile());
}

TEST(DocumentController, launchBringsBackDraftsOfAnEndedSessionInsteadOfANewDocument)
{
    Application app;
    Draft draft;
    draft.id = QUuid::createUuid();
    draft.displayName = QStringLiteral("Untitled 3");
    draft.text = QStringLiteral("words that survived");
    // An owner that is not this process makes the draft an orphan for launch to adopt.
    draft.owner = QStringLiteral("an-earlier-boot:1:1");
    QDir().mkpath(app.drafts.directory());
    // Written straight into the draft folder as the same JSON the store reads.
    writeBytes(app.drafts.pathFor(draft.id), QByteArray::fromStdString(toJson(draft).dump()));

    app.controller.launch({});
    ASSERT_EQ(app.controller.windows().size(), 1);
    const MarkdownDocument *restored = app.controller.windows().first()->document();
    EXPECT_EQ(restored->text(), QStringLiteral("words that survived"));
    EXPECT_EQ(restored->displayName(), QStringLiteral("Untitled 3"));
    EXPECT_EQ(app.controller.windows().first()->editor()->text(), QStringLiteral("words that survived"));
    // This process owns the draft now.
    EXPECT_TRUE(app.drafts.orphans().isEmpty());
}

TEST(DocumentController, aLaunchPathWithNoFileYetOpensAnEmptyDocumentThatTheFirstSaveCreates)
{
    Application app;
    QDir(app.dir.path()).mkdir(QStringLiteral("folder.md"));
    const QString fresh = app.dir.filePath(QStringLiteral("new-notes.md"));
    // Three launch paths: a file not yet created in an existing folder, one whose folder is
    // missing, and a folder; only the first opens, and the other two are reported.
    app.controller.launch({fresh, app.dir.filePath(QStringLiteral("no-such-folder/notes.md")),
        app.dir.filePath(QStringLiteral("folder.md"))});

    ASSERT_EQ(app.errors.size(), 2);
    EXPECT_EQ(app.errors.at(0), std::make_pair(DocumentError::Kind::notFound, QStringLiteral("notes.md")));
    EXPECT_EQ(
        app.errors.at(1), std::make_pair(DocumentError::Kind::isDirectory, QStringLiteral("folder.md")));
    ASSERT_EQ(app.controller.windows().size(), 1);
    DocumentWindow *window = app.controller.windows().first();
    EXPECT_EQ(window->document()->filePath(), fresh);
    // The window takes the path, but nothing is written before there is text.
    EXPECT_FALSE(QFile::exists(fresh));

    Application::type(window, QStringLiteral("first line"));
    // autosave is called directly rather than waiting for its timer, and it creates the file.
    ASSERT_TRUE(window->document()->autosave());
    EXPECT_EQ(readBytes(fresh), "first line");
    // The path joins the recent list once the file has been written.
    EXPECT_EQ(app.recents.paths(), QStringList {fresh});

    // Open Recent and the Open dialog still report a file that is gone.
    app.controller.openFiles({app.dir.filePath(QStringLiteral("gone.md"))});
    // Unlike launch, openFiles reports a missing file and makes no empty document for it.
    EXPECT_EQ(app.errors.size(), 3);
    EXPECT_EQ(app.controller.windows().size(), 1);
}

TEST(DocumentController, aMissingFolderIsGivenAsTheReasonAPathCannotOpen)
{
    Application app;
    app.controller.launch({app.dir.filePath(QStringLiteral("no-such-folder/notes.md"))});
    ASSERT_EQ(app.errors.size(), 1);
    EXPECT_EQ(app.errors.first().first, DocumentError::Kind::notFound);
    ASSERT_EQ(app.controller.windows().size(), 1); // the untitled document instead
    EXPECT_FALSE(app.controller.windows().first()->document()->hasFile());
}

TEST(DocumentController, filesMadeBySaveAsRenameOrAnotherProgramsRenameJoinOpenRecent)
{
    Application app;
    DocumentWindow *window = app.controller.newDocument();
    Application::type(window, QStringLiteral("text"));
    MarkdownDocument *document = window->document();
    // saveTo writes the untitled text to a new path, which becomes the only recent entry.
    document->saveTo(app.dir.filePath(QStringLiteral("saved.md")));
    EXPECT_EQ(app.recents.paths(), QStringList {app.dir.filePath(QStringLiteral("saved.md"))});

    // renameFile takes a bare name and keeps the .md suffix, and the recent entry follows the
    // rename.
    document->renameFile(QStringLiteral("renamed"));
    EXPECT_EQ(app.recents.paths(), QStringList {app.dir.filePath(QStringLiteral("renamed.md"))});

    // A rename by another program is noticed asynchronously, so the test waits for the document's
    // path to change.
    QFile::rename(
        app.dir.filePath(QStringLiteral("renamed.md")), app.dir.filePath(QStringLiteral("moved.md")));
    ASSERT_TRUE(
        waitUntil([&] { return document->filePath() == app.dir.filePath(QStringLiteral("moved.md")); }));
    EXPECT_EQ(app.recents.paths(), QStringList {app.dir.filePath(QStringLiteral("moved.md"))});
}

TEST(DocumentController, theOpenDialogStartsInTheFolderOfTheDocumentBeingWorkedOn)
{
    Application app;
    QDir(app.dir.path()).mkdir(QStringLiteral("chapters"));
    const QString path = app.dir.filePath(QStringLiteral("chapters/one.md"));
    writeBytes(path, "one");
    DocumentWindow *file = app.controller.openFiles({path}).first();
    Application::activate(file);
    // The Open dialog starts in the folder of the active document's file.
    EXPECT_EQ(app.controller.openDialogFolder(), app.dir.filePath(QStringLiteral("chapters")));

    // An untitled document has no folder: the dialog starts in one that exists, never naming a
    // missing Documents folder as the file to open.
    DocumentWindow *untitled = app.controller.newDocument();
    Application::activate(untitled);
    const QString folder = app.controller.openDialogFolder();
    EXPECT_TRUE(QFileInfo(folder).isDir()) << qPrintable(folder);
}

TEST(DocumentController, untitledDocumentsAreNumbered)
{
    Application app;
    app.controller.newDocument();
    app.controller.newDocument();
    app.controller.newDocument();
    QStringList names;
    for (DocumentWindow *window : app.controller.windows())
        names.append(window->document()->displayName());
    // The first untitled document is plain Untitled; later ones are numbered from 2.
    EXPECT_EQ(names,
        (QStringList {
            QStringLiteral("Untitled"), QStringLiteral("Untitled 2"), QStringLiteral("Untitled 3")}));
}

TEST(DocumentController, closingAsksOnlyWhenTextWouldBeLostAndDeletesTheDraftWhenTold)
{
    Application app;
    DocumentWindow *empty = app.controller.newDocument();
    // An untitled window with no text closes without a question.
    EXPECT_TRUE(empty->close()); // nothing typed: no question
    EXPECT_TRUE(app.questions.isEmpty());

    DocumentWindow *untitled = app.controller.newDocument();
    Application::type(untitled, QStringLiteral("keep?"));
    const QUuid id = untitled->document()->page().id();
    app.answer = DocumentController::CloseChoice::cancel;
    // Cancel keeps the window open and records one question.
    EXPECT_FALSE(untitled->close());
    EXPECT_EQ(app.questions, QStringList {QStringLiteral("Untitled")});
    ASSERT_TRUE(app.drafts.load(id)); // asking first saved the draft

    app.answer = DocumentController::CloseChoice::discard;
    EXPECT_TRUE(untitled->close());
    // Discard closes the window and deletes its draft.
    EXPECT_FALSE(app.drafts.load(id));

    // A file whose edits are in the file closes without a word.
    const QString path = app.file("notes.md", "notes");
    DocumentWindow *file = app.controller.openFiles({path}).first();
    Application::type(file, QStringLiteral(" and more"));
    EXPECT_TRUE(file->close());
    // The file's edits are written on close without asking.
    EXPECT_EQ(readBytes(path), "notes and more");
    EXPECT_EQ(app.questions.size(), 2);
}

TEST(DocumentController, quittingSavesEverythingWithoutAskingAndKeepsUntitledWorkForNextTime)
{
    Application app;
    // Delays of a minute keep the timers from saving, so only terminate can write the edits.
    app.controller.setAutosaveDelays(60000, 60000);
    const QString path = app.file("notes.md", "notes");
    DocumentWindow *file = app.controller.openFiles({path}).first();
    Application::type(file, QStringLiteral(", last words"));
    DocumentWindow *untitled = app.controller.newDocument();
    Application::type(untitled, QStringLiteral("an idea"));
    const QUuid id = untitled->document()->page().id();

    // terminate writes files and keeps untitled text as drafts without asking, and closes every
    // window.
    app.controller.terminate();
    EXPECT_TRUE(app.questions.isEmpty());
    EXPECT_TRUE(app.controller.windows().isEmpty());
    EXPECT_EQ(readBytes(path), "notes, last words");
    ASSERT_TRUE(app.drafts.load(id));
    EXPECT_EQ(app.drafts.load(id)->text, QStringLiteral("an idea"));
}

TEST(DocumentController, quittingAsksBeforeDroppingATableCellThatCannotBeWritten)
{
    Application app;
    app.controller.setAutosaveDelays(60000, 60000);
    // A one-column table; the body row "| 1 |" starts at offset 12, after two lines of six
    // characters each.
    const QString path = app.file("table.md", "| a |\n|---|\n| 1 |\n");
    DocumentWindow *window = app.controller.openFiles({path}).first();
    Application::activate(window);
    auto *area = dynamic_cast<EditorArea *>(window->editor());
    ASSERT_TRUE(area);
    QCoreApplication::processEvents();
    MarkdownPaperCellEditor *cell = area->cells()->openCell({0, 1, 0});
    ASSERT_TRUE(cell);
    QTest::keyClicks(cell, QStringLiteral("draft"));
    // Typing in the cell keeps a draft apart from the document's text until it is written back.
    EXPECT_TRUE(window->document()->hasEditorDraft());

    // The row changes underneath (another view of the text), so the cell cannot be written.
    QTextCursor row(window->editor()->textView()->document());
    // Offset 14 lies just before the 1 ("| " takes offsets 12 and 13), so the row becomes "| 91 |"
    // and the open cell can no longer be written.
    row.setPosition(14);
    row.insertText(QStringLiteral("9"));
    ASSERT_FALSE(cell->canReplaceRow());

    app.answer = DocumentController::CloseChoice::cancel;
    app.controller.terminate();
    // With a cell draft that cannot be written, terminate asks once, and cancel stops the quit.
    EXPECT_EQ(app.questions, QStringList {QStringLiteral("table.md")});
    ASSERT_EQ(app.controller.windows().size(), 1) << "going back keeps the window and the draft";
    ASSERT_EQ(area->cells()->activeCell(), cell);
    EXPECT_EQ(cell->toPlainText(), QStringLiteral("draft"));

    app.answer = DocumentController::CloseChoice::discard;
    // Discarding drops the cell draft, so the file keeps only the edit made in the text, the 91.
    app.controller.terminate();
    EXPECT_EQ(app.questions.size(), 2);
    EXPECT_TRUE(app.controller.windows().isEmpty());
    EXPECT_EQ(readBytes(path), "| a |\n|---|\n| 91 |\n");
}

TEST(DocumentController, duplicateOpensAnUntitledCopy)
{
    Application app;
    DocumentWindow *original = app.controller.openFiles({app.file("notes.md", "the text")}).first();
    Application::activate(original);
    // The command goes through the dispatcher to the active window.
    ASSERT_TRUE(app.dispatcher.perform(Command::duplicateDocument));
    ASSERT_EQ(app.controller.windows().size(), 2);
    const MarkdownDocument *copy = app.controller.windows().last()->document();
    EXPECT_FALSE(copy->hasFile());
    // The copy is untitled and is named after the file with " copy" added.
    EXPECT_EQ(copy->displayName(), QStringLiteral("notes copy"));
    EXPECT_EQ(copy->text(), QStringLiteral("the text"));
}

// ---- The window

TEST(DocumentWindow, typingReachesTheDocumentAndChangesFromDiskReachTheEditor)
{
    Application app;
    const QString path = app.file("notes.md", "on disk");
    DocumentWindow *window = app.controller.openFiles({path}).first();
    QTextEdit *text = window->editor()->textView();
    // The caret moves to the end so the typed text is appended.
    text->moveCursor(QTextCursor::End);
    Application::type(window, QStringLiteral(" ✓"));
    EXPECT_EQ(window->document()->text(), QStringLiteral("on disk ✓"));
    // page() holds the same text as the document.
    EXPECT_EQ(window->document()->page().text(), QStringLiteral("on disk ✓"));
    ASSERT_TRUE(window->document()->autosave());

    // A write by another program reaches the editor asynchronously, so the test waits for it.
    writeBytes(path, "rewritten elsewhere");
    ASSERT_TRUE(waitUntil([&] { return text->toPlainText() == QStringLiteral("rewritten elsewhere"); }));
    EXPECT_EQ(window->document()->text(), QStringLiteral("rewritten elsewhere"));
}

TEST(DocumentWindow, renamesFromTheToolbarOnReturnAndCancelsOnEscape)
{
    Application app;
    const QString path = app.file("notes.md", "text");
    DocumentWindow *window = app.controller.openFiles({path}).first();
    Application::activate(window);
    DocumentToolbar *toolbar = window->documentToolbar();
    // The toolbar shows the file name without its .md suffix.
    EXPECT_EQ(toolbar->nameButton()->text(), QStringLiteral("notes"));

    ASSERT_TRUE(app.dispatcher.perform(Command::renameFromHeader));
    ASSERT_TRUE(toolbar->isRenaming());
    EXPECT_FALSE(toolbar->nameButton()->isVisible());
    EXPECT_EQ(toolbar->nameField()->text(), QStringLiteral("notes"));
    // The whole name starts selected, so typing replaces it.
    EXPECT_EQ(toolbar->nameField()->selectedText(), QStringLiteral("notes"));
    // Escape cancels: the file keeps its name and focus returns to the text view.
    QTest::keyClick(toolbar->nameField(), Qt::Key_Escape);
    EXPECT_FALSE(toolbar->isRenaming());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(QApplication::focusWidget(), window->editor()->textView());

    ASSERT_TRUE(app.dispatcher.perform(Command::renameFromHeader));
    toolbar->nameField()->setText(QStringLiteral("Chapter One"));
    // Return renames the file on disk, keeping its contents and adding .md.
    QTest::keyClick(toolbar->nameField(), Qt::Key_Return);
    EXPECT_FALSE(toolbar->isRenaming());
    EXPECT_EQ(window->document()->filePath(), app.dir.filePath(QStringLiteral("Chapter One.md")));
    EXPECT_EQ(readBytes(app.dir.filePath(QStringLiteral("Chapter One.md"))), "text");
    EXPECT_EQ(toolbar->nameButton()->text(), QStringLiteral("Chapter One"));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Chapter One.md")));
}

TEST(DocumentWindow, commandsWaitForTheirMachineryAndCanBeTakenOverByAnExtension)
{
    // A target that answers only testOnlyCommand and counts each time it is performed.
    struct Exporter : CommandTarget {
        int *exports;
        explicit Exporter(int *count)
            : exports(count)
        {
        }
        bool respondsToCommand(const QString &command) const override
        {
            return command == u"testOnlyCommand"_qs;
        }
        void performCommand(const QString &, const QVariant &) override { ++*exports; }
    };
    Application app;
    QAction *extra = app.dispatcher.makeAction(u"Test Only"_qs, u"testOnlyCommand"_qs);
    DocumentWindow *plain = app.controller.openFiles({app.file("a.md", "a")}).first();
    Application::activate(plain);
    app.dispatcher.revalidate();
    // No target answers testOnlyCommand yet, so its action is disabled.
    EXPECT_FALSE(extra->isEnabled());
    // Settings and preview have actions, but both stay disabled for this window.
    for (const QString &command : {Command::showSettings, Command::togglePreview}) {
        ASSERT_TRUE(app.dispatcher.action(command)) << qPrintable(command);
        EXPECT_FALSE(app.dispatcher.action(command)->isEnabled()) << qPrintable(command);
    }
    // Every window has its outline.
    EXPECT_TRUE(plain->documentToolbar()->outlineButton()->isEnabled());
    // Each of these commands is handled by a plain document window, so its action is enabled.
    for (const QString &command : {Command::saveDocument, Command::newDocument, Command::toggleFocusMode,
             Command::performClose, Command::applyMarkdownBold, Command::toggleOutline, Command::exportPDF,
             Command::exportHTML, Command::exportRTF, Command::printDocument, Command::insertTable})
        EXPECT_TRUE(app.dispatcher.action(command)->isEnabled()) << qPrintable(command);
    EXPECT_TRUE(app.dispatcher.action(Command::performTextFinderAction, 1)->isEnabled());
    EXPECT_TRUE(app.dispatcher.action(Command::insertMarkdown, QStringLiteral("heading2"))->isEnabled());

    int exports = 0;
    // The extension applies to windows opened after it is added; plain was opened before.
    DocumentWindow::addCommandExtension(
        [&exports](MarkdownDocument *, DocumentWindow *) { return new Exporter(&exports); });
    DocumentWindow *extended = app.controller.openFiles({app.file("b.md", "b")}).first();
    Application::activate(extended);
    app.dispatcher.revalidate();
    EXPECT_TRUE(extra->isEnabled());
    extra->trigger();
    EXPECT_EQ(exports, 1);
    // The window without it still does not answer the command.
    Application::activate(plain);
    app.dispatcher.revalidate();
    EXPECT_FALSE(extra->isEnabled());
    // Extensions are registered through a static call, so they are cleared to keep them out of
    // later tests.
    DocumentWindow::clearCommandExtensions();
}

TEST(DocumentWindow, focusModeHidesTheToolbarAndFindOpensTheFindBar)
{
    Application app;
    DocumentWindow *window = app.controller.openFiles({app.file("a.md", "one two one")}).first();
    Application::activate(window);
    ASSERT_TRUE(window->documentToolbar()->isVisible());
    ASSERT_TRUE(app.dispatcher.perform(Command::toggleFocusMode));
    EXPECT_FALSE(window->documentToolbar()->isVisible());
    ASSERT_TRUE(app.dispatcher.perform(Command::toggleFocusMode));
    EXPECT_TRUE(window->documentToolbar()->isVisible());

    // The find command takes its sub-action as an int argument.
    ASSERT_TRUE(app.dispatcher.perform(
        Command::performTextFinderAction, int(Command::FindAction::showFindInterface)));
    EXPECT_TRUE(window->findBar()->isVisible());
}

TEST(DocumentWindow, renamingInFocusModeOutlivesScrollingAndHidesTheToolbarAgainWhenDone)
{
    Application app;
    const QString path = app.file("notes.md", "text");
    DocumentWindow *window = app.controller.openFiles({path}).first();
    Application::activate(window);
    DocumentToolbar *toolbar = window->documentToolbar();
    ASSERT_TRUE(app.dispatcher.perform(Command::toggleFocusMode));
    ASSERT_FALSE(toolbar->isVisible());

    ASSERT_TRUE(app.dispatcher.perform(Command::renameFromHeader));
    ASSERT_TRUE(toolbar->isRenaming());
    // The paper scrolls under the field (the wheel, or the view following the caret).
    window->document()->setEditorScrollFraction(0.5);
    window->document()->setEditorScrollFraction(0.9);
    // After both scroll changes, the toolbar stays shown and the name field keeps focus while the
    // rename is open.
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_TRUE(toolbar->isRenaming());
    EXPECT_EQ(QApplication::focusWidget(), toolbar->nameField());

    toolbar->nameField()->setText(QStringLiteral("Chapter One"));
    QTest::keyClick(toolbar->nameField(), Qt::Key_Return);
    EXPECT_EQ(window->document()->filePath(), app.dir.filePath(QStringLiteral("Chapter One.md")));
    EXPECT_FALSE(toolbar->isVisible()) << "still in focus mode";

    // Cancelling hides it again too.
    ASSERT_TRUE(app.dispatcher.perform(Command::renameFromHeader));
    ASSERT_TRUE(toolbar->isVisible());
    QTest::keyClick(toolbar->nameField(), Qt::Key_Escape);
    EXPECT_FALSE(toolbar->isVisible());
}

TEST(DocumentWindow, theFirstWindowIsPlacedByTheWindowManagerAndLaterOnesCascadeFromTheActiveOne)
{
    Application app;
    // Windows small enough for several to fit on the test screen.
    app.controller.setWindowSetup([&app](DocumentWindow *window) {
        app.delegate.installMainMenu(window->menuBar());
        window->setMinimumSize(200, 150);
        window->resize(300, 200);
    });
    DocumentWindow *first = app.controller.openFiles({app.file("a.md", "a")}).first();
    // WA_Moved unset means the code did not position the first window itself.
    EXPECT_FALSE(first->testAttribute(Qt::WA_Moved)) << "nobody but the window manager places the first";
    first->move(40, 30);
    Application::activate(first);

    DocumentWindow *second = app.controller.openFiles({app.file("b.md", "b")}).first();
    // Each later window is offset from the active one by the same step, equal in x and y and more
    // than 10 pixels.
    const QPoint step = second->pos() - first->pos();
    EXPECT_GT(step.y(), 10);
    EXPECT_EQ(step.x(), step.y());
    Application::activate(second);
    DocumentWindow *third = app.controller.openFiles({app.file("c.md", "c")}).first();
    EXPECT_EQ(third->pos() - second->pos(), step);

    // From a window at the bottom of the screen the next one starts over at the top.
    const QRect available = first->screen()->availableGeometry();
    // Places third so its frame ends at the bottom of the available area, leaving no room for
    // another step down.
    third->move(available.left() + 100, available.bottom() - third->frameGeometry().height() + 1);
    Application::activate(third);
    DocumentWindow *fourth = app.controller.openFiles({app.file("d.md", "d")}).first();
    EXPECT_TRUE(available.contains(fourth->frameGeometry())) << fourth->frameGeometry().topLeft().y();
    // The fourth window starts again at the top of the available area and fits inside it.
    EXPECT_EQ(fourth->pos().y(), available.top());
}

TEST(DocumentWindow, savesItsDocumentWhenItStopsBeingTheActiveWindow)
{
    Application app;
    // Long delays leave deactivation as the only thing that saves.
    app.controller.setAutosaveDelays(60000, 60000);
    const QString path = app.file("a.md", "a");
    DocumentWindow *first = app.controller.openFiles({path}).first();
    DocumentWindow *second = app.controller.openFiles({app.file("b.md", "b")}).first();
    Application::activate(first);
    Application::type(first, QStringLiteral(" typed"));
    // Nothing is written while the window stays active.
    EXPECT_EQ(readBytes(path), "a");
    Application::activate(second);
    EXPECT_TRUE(waitUntil([&] { return readBytes(path) == "a typed"; }, 2000));
}

TEST(DocumentWindow, typingInAFileOfMixedLineEndingsChangesOnlyTheLinesTyped)
{
    Application app;
    // Lines end in a mix of CRLF and LF, and the last line has no ending.
    const QString path = app.file("mixed.md", "# One\r\nalpha\nbeta\r\n## Two\ngamma\ndelta\nzeta");
    DocumentWindow *window = app.controller.openFiles({path}).first();
    QTextEdit *view = window->editor()->textView();
    const auto placeCaret = [view](int block, int column) {
        QTextCursor cursor(view->document()->findBlockByNumber(block));
        cursor.setPosition(cursor.position() + column);
        view->setTextCursor(cursor);
    };

    // Block 1, column 5 is the end of alpha.
    placeCaret(1, 5);
    Application::type(window, QStringLiteral("!"));
    ASSERT_TRUE(window->document()->autosave());
    // Only alpha changes; every other line keeps its own ending.
    EXPECT_EQ(readBytes(path), "# One\r\nalpha!\nbeta\r\n## Two\ngamma\ndelta\nzeta")
        << readBytes(path).toPercentEncoding().constData();

    // A line broken in two: both halves end as the line did.
    placeCaret(2, 2);
    // Breaking beta after "be" gives two lines that both end in CRLF, as beta did.
    QTest::keyClick(view, Qt::Key_Return);
    // A line added after the last one takes the ending most lines have.
    view->moveCursor(QTextCursor::End);
    // The file now has four LF and three CRLF endings, so zeta gains an LF and epsilon ends the
    // file with no ending.
    QTest::keyClick(view, Qt::Key_Return);
    Application::type(window, QStringLiteral("epsilon"));
    ASSERT_TRUE(window->document()->autosave());
    EXPECT_EQ(readBytes(path), "# One\r\nalpha!\nbe\r\nta\r\n## Two\ngamma\ndelta\nzeta\nepsilon")
        << readBytes(path).toPercentEncoding().constData();

    // A heading jump counts the file's own line endings and lands on the heading.
    const QString text = window->document()->text();
    // The offset is taken from the document's text with its own endings, and 6 is the length of
    // "## Two".
    window->document()->jumpToHeading(int(text.indexOf(QStringLiteral("## Two"))), 6, QStringLiteral("two"));
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("## Two"));
}

TEST(DocumentWindow, showsUnsavedOnlyUntilTheEditsAreOnDiskAndAFailingSaveUntilOneSucceeds)
{
    Application app;
    // Long delays keep the timers from saving; autosave is called directly below.
    app.controller.setAutosaveDelays(60000, 60000);
    const QString path = app.file("notes.md", "notes");
    DocumentWindow *window = app.controller.openFiles({path}).first();
    SaveFailureNotice *notice = window->findChild<SaveFailureNotice *>();
    ASSERT_TRUE(notice);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(notice->isVisibleTo(window));

    window->editor()->textView()->moveCursor(QTextCursor::End);
    Application::type(window, QStringLiteral(" typed"));
    // The window shows modified right after typing, and the mark clears once autosave has written
    // the file.
    EXPECT_TRUE(window->isWindowModified());
    ASSERT_TRUE(window->document()->autosave());
    EXPECT_EQ(readBytes(path), "notes typed");
    EXPECT_FALSE(window->isWindowModified());

    // The file's name taken by a folder: nothing can be written there.
    QFile::remove(path);
    // A folder at the file's path makes every write there fail.
    ASSERT_TRUE(QDir().mkdir(path));
    Application::type(window, QStringLiteral(", more"));
    window->document()->autosave();
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(notice->isVisibleTo(window));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("“notes.md” could not be saved")))
        << qPrintable(notice->text());
    ASSERT_TRUE(app.drafts.load(window->document()->page().id())); // the text is kept meanwhile
    Application::type(window, QStringLiteral("!"));
    window->document()->autosave();
    EXPECT_TRUE(notice->isVisibleTo(window)); // still failing, still shown

    ASSERT_TRUE(QDir().rmdir(path));
    // With the folder gone, an explicit save writes every edit typed during the failure and hides
    // the notice.
    ASSERT_TRUE(window->document()->save());
    EXPECT_EQ(readBytes(path), "notes typed, more!");
    EXPECT_FALSE(notice->isVisibleTo(window));
    EXPECT_FALSE(window->isWindowModified());
}

TEST(DocumentWindow, aHiddenFileShowsItsWholeNameInTheToolbar)
{
    Application app;
    DocumentWindow *window = app.controller.openFiles({app.file(".notes", "text")}).first();
    // A name that starts with a dot is shown whole, with nothing cut off as a suffix.
    EXPECT_EQ(window->documentToolbar()->nameButton()->text(), QStringLiteral(".notes"));
}

TEST(WendleAppDelegate, settingsOpenInOneWindowThatIsReused)
{
    Application app;
    Application::activate(app.controller.newDocument());
    app.dispatcher.revalidate();
    EXPECT_FALSE(app.dispatcher.action(Command::showSettings)->isEnabled()); // nothing to show yet

    int built = 0;
    // Installing a view factory is what enables Settings; the factory is given a close callback
    // that the view calls itself.
    WendleAppDelegate::setSettingsViewFactory([&built](WendlePreferences &, std::function<void()> close) {
        ++built;
        auto *button = new QPushButton(QStringLiteral("Done"));
        QObject::connect(button, &QPushButton::clicked, button, [close] { close(); });
        return button;
    });
    app.dispatcher.revalidate();
    ASSERT_TRUE(app.dispatcher.action(Command::showSettings)->isEnabled());
    app.dispatcher.action(Command::showSettings)->trigger();
    QWidget *window = app.delegate.preferencesWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Wendle Settings"));
    window->findChild<QPushButton *>()->click(); // the view's own close
    EXPECT_FALSE(window->isVisible());
    app.delegate.showSettings();
    // Showing the settings again reuses the same window, and the factory ran only once.
    EXPECT_EQ(app.delegate.preferencesWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(built, 1);
    // Reset so that later tests see no factory.
    WendleAppDelegate::setSettingsViewFactory({});
}

TEST(WendleAppDelegate, toggleDarkModeFromTheMenuDarkensTheOpenWindowsPaper)
{
    Application app;
    Application::activate(app.controller.newDocument());
    ASSERT_FALSE(app.preferences.writing().nightMode);
    // Each toggle switches the appearance between light and dark and turns the writing paper's
    // night mode with it.
    ASSERT_TRUE(app.dispatcher.perform(Command::toggleDarkMode));
    EXPECT_EQ(app.preferences.appearance(), WendleAppearance::dark);
    EXPECT_TRUE(app.preferences.writing().nightMode);
    ASSERT_TRUE(app.dispatcher.perform(Command::toggleDarkMode));
    EXPECT_EQ(app.preferences.appearance(), WendleAppearance::light);
    EXPECT_FALSE(app.preferences.writing().nightMode);
}
