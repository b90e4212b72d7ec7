/*
 * Tests the outline popover, which lists a document's headings, filters them from a text field and
 * jumps the editor and preview to the one chosen. The Window fixture puts a toolbar button and a
 * DocumentDesk over a MarkdownDocument with a fake host. It makes the desk build a
 * RecordingPreview through the static preview factory, then creates a DocumentOutline anchored to
 * the button. Tests toggle the outline, send keys to its filter field, and read the editor's
 * cursor and the last content handed to the preview. The last test goes through a real window and
 * its toolbar button instead of the fixture.
 */
#include "outline/DocumentOutline.h"

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "FakeAppearance.h"
#include "FakeDocumentHost.h"
#include "commands/Command.h"
#include "commands/CommandDispatcher.h"
#include "content/DocumentDesk.h"
#include "content/EditorHost.h"
#include "document/DraftStore.h"
#include "document/MarkdownDocument.h"
#include "document/RecentDocuments.h"
#include "outline/OutlinePopoverView.h"
#include "settings/WendlePreferences.h"
#include "shell/DocumentController.h"
#include "shell/WendleAppDelegate.h"
#include "window/DocumentToolbar.h"
#include "window/DocumentWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Three headings, one at each of levels 1 to 3, each followed by a short paragraph.
const QString text = QStringLiteral("# Guide\n\nIntro.\n\n## Setup\n\nSteps.\n\n### Linux\n\nApt.\n");
// "## Setup" starts at 17.

class RecordingPreview : public PreviewPane {
public:
    using PreviewPane::PreviewPane;
    // Keeps the last content instead of rendering it, so tests can read the jump slug and token.
    void showContent(const RenderedMarkdown &content) override { shown = content; }
    RenderedMarkdown shown;
};

// A window with a toolbar button and a desk over a document, and the outline command on them.
struct Window {
    QTemporaryDir dir;
    QSettings settings {dir.filePath(QStringLiteral("Wendle.conf")), QSettings::IniFormat};
    FakeAppearance appearance;
    WendlePreferences preferences {&settings, &appearance};
    FakeDocumentHost host;
    MarkdownDocument document {nullptr};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QToolButton *button;
    DocumentDesk *desk;
    std::unique_ptr<DocumentOutline> outline;

    Window()
    {
        // Set before the desk is built, because the desk makes its preview through this factory;
        // the destructor clears it again.
        DocumentDesk::setPreviewFactory([](QWidget *parent) { return new RecordingPreview(parent); });
        document.setHost(&host);
        // Loads the sample text as if it had been typed.
        document.textEdited(text);
        auto *layout = new QVBoxLayout(window.get());
        button = new QToolButton(window.get());
        layout->addWidget(button, 0, Qt::AlignHCenter);
        desk = new DocumentDesk(&document, &preferences, EditorHost::create(nullptr), window.get());
        layout->addWidget(desk, 1);
        window->resize(700, 500);
        window->show();
        QApplication::setActiveWindow(window.get());
        // The window must be active for the focus checks and key clicks below.
        waitUntil([this] { return window->isActiveWindow(); }, 2000);
        // Created last, once the desk and button exist, since the outline works on both.
        outline = std::make_unique<DocumentOutline>(&document, desk);
        outline->setAnchor(button);
    }
    ~Window()
    {
        // The outline goes first, because it refers to the desk and button that the window owns.
        // The factory is cleared last.
        outline.reset();
        window.reset();
        DocumentDesk::setPreviewFactory({});
    }

    OutlinePopoverView *popover() const { return outline->popover(); }
    QTextEdit *editor() const { return desk->editor()->textView(); }
    const RenderedMarkdown &preview() const
    {
        // The cast holds only because the factory above makes every preview a RecordingPreview.
        return static_cast<RecordingPreview *>(desk->preview())->shown;
    }
    // Keys go to the filter field, which drives navigation in the list as well as filtering.
    void key(Qt::Key key) const { QTest::keyClick(popover()->filterField(), key); }
};

// Formats each heading as "H<level> <title>" so a whole outline compares as one list.
QStringList titles(const QList<MarkdownHeading> &headings)
{
    QStringList result;
    for (const MarkdownHeading &h : headings)
        result.append(QStringLiteral("H%1 %2").arg(h.level).arg(h.title));
    return result;
}

} // namespace

TEST(DocumentOutline, togglingOpensThePopoverUnderTheButtonAndClosesItAgain)
{
    Window w;
    w.outline->toggle();
    ASSERT_TRUE(w.outline->isShown());
    EXPECT_EQ(titles(w.popover()->filter().headings()),
        QStringList({QStringLiteral("H1 Guide"), QStringLiteral("H2 Setup"), QStringLiteral("H3 Linux")}));
    const QRect button(w.button->mapToGlobal(QPoint(0, 0)), w.button->size());
    // The popover sits below the button and is centred on it to within 1 pixel.
    EXPECT_GE(w.popover()->y(), button.bottom());
    EXPECT_NEAR(w.popover()->geometry().center().x(), button.center().x(), 1);

    w.outline->toggle();
    EXPECT_FALSE(w.outline->isShown());
}

TEST(DocumentOutline, withoutAVisibleButtonThePopoverHangsFromTheTopOfTheContent)
{
    Window w;
    w.button->hide(); // as in focus mode, where the toolbar is hidden
    w.outline->toggle();
    ASSERT_TRUE(w.outline->isShown());
    const QPoint top = w.desk->mapToGlobal(QPoint(w.desk->width() / 2, 0));
    // With no visible anchor it is centred on the top middle of the desk to within 2 pixels, and
    // its top lies no more than 10 pixels below the desk's top.
    EXPECT_NEAR(w.popover()->geometry().center().x(), top.x(), 2);
    EXPECT_GE(w.popover()->y(), top.y());
    EXPECT_LE(w.popover()->y(), top.y() + 10);
}

TEST(DocumentOutline, choosingAHeadingJumpsTheEditorAndThePreview)
{
    Window w;
    w.document.setViewMode(DocumentViewMode::split);
    w.button->setFocus();
    ASSERT_EQ(w.window->focusWidget(), w.button);
    w.outline->toggle();
    // Down moves from the first heading to "## Setup", and Return chooses it.
    w.key(Qt::Key_Down);
    w.key(Qt::Key_Return);

    // popover() becomes null once the popover is gone after a choice.
    EXPECT_TRUE(waitUntil([&] { return !w.popover(); }, 2000)) << "choosing closes the popover";
    const QTextCursor cursor = w.editor()->textCursor();
    EXPECT_EQ(cursor.selectionStart(), 17);
    EXPECT_EQ(cursor.selectedText(), QStringLiteral("## Setup"));
    EXPECT_EQ(w.window->focusWidget(), w.editor()) << "the keyboard goes back to the editor";
    // The slug is the title in lower case. The token counts jumps: 1 now, and 2 after the next
    // one.
    EXPECT_EQ(w.preview().jumpSlug, QStringLiteral("setup"));
    EXPECT_EQ(w.preview().jumpToken, 1);

    // Filtered, in the preview alone: only the preview moves.
    w.document.setViewMode(DocumentViewMode::preview);
    w.outline->toggle();
    // "lin" leaves only "Linux", and Enter chooses it just as Return does.
    QTest::keyClicks(w.popover()->filterField(), QStringLiteral("lin"));
    w.key(Qt::Key_Enter);
    EXPECT_EQ(w.preview().jumpSlug, QStringLiteral("linux"));
    EXPECT_EQ(w.preview().jumpToken, 2);
    // With only the preview shown, the editor keeps the selection from the first jump.
    EXPECT_EQ(w.editor()->textCursor().selectedText(), QStringLiteral("## Setup"));
}

TEST(DocumentOutline, escapeClosesWithoutJumpingAndAShownDialogKeepsItClosed)
{
    Window w;
    w.outline->toggle();
    w.key(Qt::Key_Down);
    w.key(Qt::Key_Escape);
    EXPECT_FALSE(w.outline->isShown());
    // Escape closes without moving the editor, so nothing is selected.
    EXPECT_FALSE(w.editor()->textCursor().hasSelection());

    // The fake host reports a shown sheet. Validation then disables the command, and performing it
    // anyway does not open the popover.
    w.host.sheet = true;
    CommandState state;
    state.enabled = true;
    w.outline->validateCommand(Command::toggleOutline, {}, state);
    EXPECT_FALSE(state.enabled);
    w.outline->performCommand(Command::toggleOutline, {});
    EXPECT_FALSE(w.outline->isShown());
}

TEST(DocumentOutline, aDocumentWithoutHeadingsSaysSo)
{
    Window w;
    w.document.textEdited(QStringLiteral("Just a paragraph.\n"));
    w.outline->toggle();
    ASSERT_TRUE(w.outline->isShown());
    EXPECT_TRUE(w.popover()->filter().headings().isEmpty());
    // The popover still opens for an empty outline, showing a message instead of a list.
    EXPECT_TRUE(w.popover()->emptyMessage().startsWith(QStringLiteral("No Headings")));
}

TEST(DocumentOutline, theWindowsOutlineButtonOpensThePopoverOnItsDesk)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("Wendle.conf")), QSettings::IniFormat);
    FakeAppearance appearance;
    WendlePreferences preferences(&settings, &appearance);
    DraftStore drafts(dir.filePath(QStringLiteral("Autosave")));
    RecentDocuments recents(dir.filePath(QStringLiteral("recent.json")));
    CommandDispatcher dispatcher;
    DocumentController controller(&preferences, &drafts, &recents, dispatcher);
    WendleAppDelegate delegate(&preferences, &controller, dispatcher);
    // Builds the full application stack, as the insertion tests do, so the real toolbar button is
    // wired to the outline command.
    delegate.makeMainMenu();
    const QString path = dir.filePath(QStringLiteral("guide.md"));
    writeBytes(path, text.toUtf8());
    DocumentWindow *window = controller.openFiles({path}).first();
    QApplication::setActiveWindow(window);
    window->editor()->textView()->setFocus();
    ASSERT_TRUE(waitUntil([window] { return window->isActiveWindow(); }, 2000));
    dispatcher.revalidate();

    QToolButton *button = window->documentToolbar()->outlineButton();
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // The popover is looked up as a child of the window; the desk it works on uses the window's
    // own editor.
    auto *popover = window->findChild<OutlinePopoverView *>();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->filter().headings().size(), 3);
    EXPECT_EQ(window->desk()->editor(), window->editor());
    // Closed before the locals it depends on are destroyed at the end of the scope.
    window->closeQuietly();
}
