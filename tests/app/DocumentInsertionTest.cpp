/*
 * Tests inserting tables, Markdown blocks and pasted pictures into a document window's text view
 * through dispatcher commands. The Application fixture builds the whole stack in a temporary
 * folder: settings, preferences, drafts, recents, dispatcher, controller and app delegate. It also
 * sets the static DocumentInsertion hooks so that undo names and opened table cells are recorded.
 * Each test opens or creates a window and activates it, so that the dispatcher routes commands to
 * that window. It then triggers an action, answers any modal dialog through a polling timer, and
 * checks the text, the selection, the undo names and the files on disk.
 */
#include "window/DocumentInsertion.h"

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "FakeAppearance.h"
#include "InkTextView.h"
#include "commands/Command.h"
#include "commands/CommandDispatcher.h"
#include "content/EditorHost.h"
#include "document/DocumentViewMode.h"
#include "document/DraftStore.h"
#include "document/MarkdownDocument.h"
#include "document/RecentDocuments.h"
#include "settings/WendlePreferences.h"
#include "shell/DocumentController.h"
#include "shell/WendleAppDelegate.h"
#include "window/DocumentPictures.h"
#include "window/DocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Members are built in declaration order, and each one takes the ones above it: the settings file
// lives in `dir`, preferences wrap the settings, and the controller and delegate take the stores
// and dispatcher. Reordering the members would hand a constructor an object that is not built yet.
struct Application {
    QTemporaryDir dir;
    QSettings settings {dir.filePath(u"Wendle.conf"_qs), QSettings::IniFormat};
    FakeAppearance appearance;
    WendlePreferences preferences {&settings, &appearance};
    DraftStore drafts {dir.filePath(u"Autosave"_qs)};
    RecentDocuments recents {dir.filePath(u"recent.json"_qs)};
    CommandDispatcher dispatcher;
    DocumentController controller {&preferences, &drafts, &recents, dispatcher};
    WendleAppDelegate delegate {&preferences, &controller, dispatcher};
    // Every name passed to the undo-naming hook, in call order; a single insertion must add
    // exactly one name.
    QStringList undoNames;
    // Start positions reported by the table-cell opening hook.
    QList<int> openedCells;

    Application()
    {
        delegate.makeMainMenu();
        // Each window the controller creates gets the shared main menu on its menu bar, so the
        // dispatcher's actions exist in every test window.
        controller.setWindowSetup(
            [this](DocumentWindow *window) { delegate.installMainMenu(window->menuBar()); });
        // A test that needs the file written calls autosave() itself rather than depending on
        // these delays.
        controller.setAutosaveDelays(60000, 60000);
        // Both hooks are static and capture `this`, which is why the destructor clears them before
        // the fixture's members go away.
        DocumentInsertion::setUndoNaming(
            [this](InkTextView &, const QString &name) { undoNames.append(name); });
        DocumentInsertion::setTableCellOpening(
            [this](InkTextView &, int start) { openedCells.append(start); });
    }
    ~Application()
    {
        // Reset first so that no later insertion reaches a destroyed fixture through the captured
        // pointer.
        DocumentInsertion::setUndoNaming({});
        DocumentInsertion::setTableCellOpening({});
        // Windows are closed while the controller, stores and preferences they use still exist.
        for (DocumentWindow *window : controller.windows())
            window->closeQuietly();
    }

    // Writes `bytes` to `name` inside the temporary folder and opens it. The call expects
    // openFiles to return at least one window, because first() on an empty list is undefined.
    DocumentWindow *open(const char *name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        writeBytes(path, bytes);
        DocumentWindow *window = controller.openFiles({path}).first();
        activate(window);
        return window;
    }
    DocumentWindow *untitled()
    {
        DocumentWindow *window = controller.newDocument();
        activate(window);
        return window;
    }
    // The order matters: make the window active, focus its text view, wait up to 2000 ms for
    // activation, then revalidate. Without the revalidate, actions keep the enabled state they had
    // before this window took focus.
    void activate(DocumentWindow *window)
    {
        QApplication::setActiveWindow(window);
        window->editor()->textView()->setFocus();
        waitUntil([window] { return window->isActiveWindow(); }, 2000);
        dispatcher.revalidate();
    }
    static InkTextView *paper(DocumentWindow *window)
    {
        // Null when the editor's text view is not an InkTextView.
        return qobject_cast<InkTextView *>(window->editor()->textView());
    }
    DocumentInsertion *insertion()
    {
        // The target the dispatcher picks for insertTable in the active window; null when there is
        // none or when it is not a DocumentInsertion.
        return dynamic_cast<DocumentInsertion *>(dispatcher.targetFor(Command::insertTable));
    }
};

// Answers the next window-modal dialog with `answer` once it shows.
void answerNextDialog(std::function<void(QWidget *)> answer)
{
    // Checks every 10 ms for an active modal widget and hands the first one to `answer`,
    // scheduling its own deletion just before.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start(10);
}

// Clicks the first push button whose text matches exactly. If none matches, it records a non-fatal
// failure and rejects the dialog, so a modal loop still ends instead of hanging the test.
void click(QWidget *dialog, const QString &title)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == title) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << title.toStdString();
    if (auto *box = qobject_cast<QDialog *>(dialog))
        box->reject();
}

// A 40×30 solid-colour image encoded as PNG in memory; the stored asset is later compared with
// these bytes exactly.
QByteArray pngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// The caller owns the returned object. Text is added only when non-empty, so the default gives a
// clipboard holding just a picture.
QMimeData *clipboardPicture(const QByteArray &png, const QString &text = {})
{
    auto *mime = new QMimeData;
    mime->setData(u"image/png"_qs, png);
    if (!text.isEmpty())
        mime->setText(text);
    return mime;
}

} // namespace

TEST(DocumentInsertion, insertTableAsksItsSizeAndOpensTheFirstHeaderCell)
{
    Application app;
    DocumentWindow *window = app.open("t.md", "Intro");
    InkTextView *paper = Application::paper(window);
    QAction *action = app.dispatcher.action(Command::insertTable);
    ASSERT_TRUE(action && action->isEnabled());

    // Set up before trigger(), because the trigger shows the size dialog modally and does not
    // return until it is answered.
    answerNextDialog([](QWidget *dialog) {
        auto *columns = dialog->findChild<QComboBox *>(u"columns"_qs);
        auto *rows = dialog->findChild<QComboBox *>(u"bodyRows"_qs);
        ASSERT_TRUE(columns && rows);
        // The defaults are 3 columns and 2 body rows. Index 1 gives "2" columns, as the expected
        // table below shows, so the column list starts at 1.
        EXPECT_EQ(columns->count(), 12);
        EXPECT_EQ(rows->count(), 30);
        EXPECT_EQ(columns->currentText(), u"3"_qs);
        EXPECT_EQ(rows->currentText(), u"2"_qs);
        columns->setCurrentIndex(1);
        click(dialog, u"Insert"_qs);
    });
    action->trigger();

    // Two columns with the default two body rows give a header, a separator and two empty rows.
    // The table is set off from "Intro" by a blank line and followed by one.
    const QString table = u"| Column 1 | Column 2 |\n| --- | --- |\n|  |  |\n|  |  |"_qs;
    EXPECT_EQ(paper->toPlainText(), u"Intro\n\n"_qs + table + u"\n\n"_qs);
    EXPECT_EQ(paper->textCursor().selectedText(), u"Column 1"_qs);
    EXPECT_EQ(app.undoNames, QStringList {u"Insert Table"_qs});
    // The cell opening is reported later, hence the wait. 7 is where the table starts: the five
    // characters of "Intro" plus two newlines.
    ASSERT_TRUE(waitUntil([&] { return !app.openedCells.isEmpty(); }, 2000));
    EXPECT_EQ(app.openedCells, QList<int> {7});

    // One undo removes both the separating newlines and the table, because the insertion is a
    // single named step.
    paper->undoEdit();
    EXPECT_EQ(paper->toPlainText(), u"Intro"_qs);
}

TEST(DocumentInsertion, theMenuWaitsOutThePreviewAndInsertsOneNamedStep)
{
    Application app;
    DocumentWindow *window = app.open("q.md", "para");
    InkTextView *paper = Application::paper(window);
    QAction *quote = app.dispatcher.action(Command::insertMarkdown, u"quote"_qs);
    ASSERT_TRUE(quote);
    EXPECT_TRUE(quote->isEnabled());

    // In preview mode both insert commands disable, and even a direct insert() reports false
    // without touching the text.
    window->document()->setViewMode(DocumentViewMode::preview);
    app.dispatcher.revalidate();
    EXPECT_FALSE(quote->isEnabled());
    EXPECT_FALSE(app.dispatcher.action(Command::insertTable)->isEnabled());
    EXPECT_FALSE(app.insertion() && app.insertion()->insert(MarkdownInsertion::quote));
    EXPECT_EQ(paper->toPlainText(), u"para"_qs);

    window->document()->setViewMode(DocumentViewMode::edit);
    // Reactivating refocuses the text view and revalidates, which the quote action needs before it
    // enables again.
    app.activate(window);
    ASSERT_TRUE(quote->isEnabled());
    quote->trigger();
    EXPECT_EQ(paper->toPlainText(), u"para\n\n> Quote\n\n"_qs);
    // The placeholder word stays selected so that typing replaces it.
    EXPECT_EQ(paper->textCursor().selectedText(), u"Quote"_qs);
    EXPECT_EQ(app.undoNames, QStringList {u"Insert Block Quote"_qs});
    // Checks the document model as well as the view, so the edit reached the text that gets saved.
    EXPECT_TRUE(window->document()->text().contains(u"> Quote"_qs));
}

TEST(DocumentInsertion, blocksReachTheFileWithItsOwnLineEndings)
{
    Application app;
    DocumentWindow *window = app.open("crlf.md", "one\r\ntwo\r\n");
    QTextCursor cursor = Application::paper(window)->textCursor();
    // The cursor sits inside "one". The block still lands after "two\r\n" rather than splitting
    // the first line.
    cursor.setPosition(1);
    Application::paper(window)->setTextCursor(cursor);
    app.dispatcher.action(Command::insertMarkdown, u"codeBlock"_qs)->trigger();
    ASSERT_TRUE(window->document()->autosave());
    // Every line ending the insertion adds matches the file's CRLF style, including the blank
    // lines around the fence.
    EXPECT_EQ(readBytes(window->document()->filePath()), "one\r\ntwo\r\n\r\n```\r\ncode\r\n```\r\n\r\n");
}

TEST(DocumentInsertion, aPastedPictureLandsInAssetsAsOneStep)
{
    Application app;
    DocumentWindow *window = app.open("pics.md", "Text");
    InkTextView *paper = Application::paper(window);
    const QByteArray png = pngBytes();

    const std::unique_ptr<QMimeData> mime(clipboardPicture(png));
    ASSERT_TRUE(paper->canInsertFromMimeData(mime.get()));
    paper->insertFromMimeData(mime.get());
    // The picture is stored and linked asynchronously, so wait until the image syntax appears.
    ASSERT_TRUE(waitUntil([&] { return paper->toPlainText().contains(u"!["_qs); }, 2000));

    // Exactly one file lands in an assets folder beside the document; its name is read from disk
    // because the test does not fix it.
    const QStringList stored = QDir(app.dir.filePath(u"assets"_qs)).entryList(QDir::Files);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(readBytes(app.dir.filePath(u"assets/"_qs + stored[0])), png);
    // The link points to the asset relative to the document's folder, with blank lines around it.
    EXPECT_EQ(paper->toPlainText(), u"Text\n\n![Image](assets/"_qs + stored[0] + u")\n\n"_qs);
    EXPECT_EQ(app.undoNames, QStringList {u"Insert Image"_qs});
    paper->undoEdit();
    EXPECT_EQ(paper->toPlainText(), u"Text"_qs);

    // Text beside the picture: the text is what a paste means.
    const std::unique_ptr<QMimeData> both(clipboardPicture(png, u"caption"_qs));
    paper->insertFromMimeData(both.get());
    // There is nothing to wait for here, so events are pumped for a while. The text goes in
    // without separators, and the asset count stays at the one file from the first paste.
    pumpEvents(50);
    EXPECT_EQ(paper->toPlainText(), u"Textcaption"_qs);
    EXPECT_EQ(QDir(app.dir.filePath(u"assets"_qs)).entryList(QDir::Files).size(), 1);
}

TEST(DocumentInsertion, anUntitledDocumentOffersToEmbedThePictures)
{
    Application app;
    DocumentWindow *window = app.untitled();
    InkTextView *paper = Application::paper(window);
    QString title;
    // The alert for an untitled document must offer saving and cancelling; this answer takes the
    // embed button.
    answerNextDialog([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_TRUE(box);
        title = box->text();
        QStringList buttons;
        for (QAbstractButton *button : box->buttons())
            buttons.append(button->text());
        EXPECT_TRUE(buttons.contains(u"Save Document…"_qs));
        EXPECT_TRUE(buttons.contains(u"Cancel"_qs));
        click(dialog, u"Embed in Document"_qs);
    });
    // A few bytes under image/png are enough here; the embedded form is a base64 data URL of
    // exactly those bytes.
    const std::unique_ptr<QMimeData> mime(clipboardPicture("\x89PNG"));
    paper->insertFromMimeData(mime.get());
    ASSERT_TRUE(waitUntil([&] { return !paper->toPlainText().isEmpty(); }, 3000));
    EXPECT_EQ(title, u"Insert Image in Untitled Document"_qs);
    EXPECT_EQ(paper->toPlainText(), u"![Image](data:image/png;base64,iVBORw==)\n\n"_qs);
}

TEST(DocumentInsertion, aRefusedFolderIsReportedOnceWithEmbedOffered)
{
    Application app;
    DocumentWindow *window = app.open("denied.md", "");
    InkTextView *paper = Application::paper(window);
    ASSERT_TRUE(app.insertion() && app.insertion()->pictures());
    int stores = 0;
    // Replaces the storing step with one that always fails as permission denied, and counts its
    // calls.
    app.insertion()->pictures()->store = [&](const QList<MarkdownDroppedImage> &, const QString &) {
        ++stores;
        DocumentImageStore::Outcome outcome;
        outcome.error = u"Permission denied"_qs;
        outcome.permissionDenied = true;
        return outcome;
    };
    int dialogs = 0;
    std::function<void(QWidget *)> answer = [&](QWidget *dialog) {
        ++dialogs;
        click(dialog, u"Embed in Document"_qs);
    };
    answerNextDialog(answer);
    const std::unique_ptr<QMimeData> mime(clipboardPicture("\x89PNG"));
    paper->insertFromMimeData(mime.get());
    ASSERT_TRUE(waitUntil([&] { return !paper->toPlainText().isEmpty(); }, 3000));
    // Extra pumping gives any repeated store attempt or second dialog time to show before the
    // counts are checked.
    pumpEvents(100);
    // One failed store and one dialog: the denial is not retried, and choosing embed puts the
    // picture in as a data URL.
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(paper->toPlainText(), u"![Image](data:image/png;base64,iVBORw==)\n\n"_qs);
}

TEST(DocumentInsertion, linksGoIntoTheTableCellBeingEdited)
{
    Application app;
    DocumentWindow *window = app.open("cell.md", "| a |\n| --- |\n| b |\n");
    InkTextView *paper = Application::paper(window);
    // The cell editor is a small editor on the paper's viewport.
    auto *cell = new QLineEdit(u"see a[1]"_qs, paper->viewport());
    cell->show();
    cell->setFocus();
    // Selects "a[1]", the four characters from index 4 of "see a[1]".
    cell->setSelection(4, 4);
    ASSERT_EQ(window->focusWidget(), cell);

    app.dispatcher.action(Command::insertMarkdown, u"link"_qs)->trigger();
    // The selection becomes the link text with its brackets backslash-escaped, and the address
    // placeholder is left selected. The paper's text is unchanged, so only the focused cell editor
    // received the link.
    EXPECT_EQ(cell->text(), u"see [a\\[1\\]](https://example.com)"_qs);
    EXPECT_EQ(cell->selectedText(), u"https://example.com"_qs);
    EXPECT_EQ(paper->toPlainText(), u"| a |\n| --- |\n| b |\n"_qs);
}

TEST(DocumentInsertion, savingAnUntitledDocumentFirstStoresThePicturesBesideIt)
{
    Application app;
    DocumentWindow *window = app.untitled();
    InkTextView *paper = Application::paper(window);
    const QString target = app.dir.filePath(u"saved.md"_qs);
    answerNextDialog([&](QWidget *alert) {
        // The file-dialog answer is queued before the alert's button is clicked, since that click
        // is what opens the save dialog.
        answerNextDialog([&](QWidget *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            ASSERT_TRUE(files);
            auto *nameEdit = files->findChild<QLineEdit *>(u"fileNameEdit"_qs);
            ASSERT_TRUE(nameEdit);
            // Once its name field has focus the dialog ignores selectFile's name and keeps the
            // one it proposed, so type the name as a writer would.
            files->selectFile(target);
            nameEdit->setText(QFileInfo(target).fileName());
            // Calls the dialog's accept slot by name, as pressing its Save button would.
            QMetaObject::invokeMethod(files, "accept");
        });
        click(alert, u"Save Document…"_qs);
    });
    const QByteArray png = pngBytes();
    const std::unique_ptr<QMimeData> mime(clipboardPicture(png));
    paper->insertFromMimeData(mime.get());
    ASSERT_TRUE(waitUntil([&] { return !paper->toPlainText().isEmpty(); }, 5000));
    // After the save the document has the chosen path, and its picture is stored in an assets
    // folder beside it with a relative link.
    EXPECT_EQ(window->document()->filePath(), target);
    const QStringList stored = QDir(app.dir.filePath(u"assets"_qs)).entryList(QDir::Files);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(readBytes(app.dir.filePath(u"assets/"_qs + stored[0])), png);
    EXPECT_EQ(paper->toPlainText(), u"![Image](assets/"_qs + stored[0] + u")\n\n"_qs);
}
