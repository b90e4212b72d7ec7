#include "LetterDeskWindow.h"

#include <gtest/gtest.h>

#include "DeskControlRow.h"
#include "InkTextView.h"
#include "PageRepository.h"
#include "PaperEditor.h"
#include "PaperStage.h"
#include "QuietButton.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A letter desk on a fresh library, shown with its paper taking the keys.
struct ShownDesk {
    LetterDeskWindow window;
    InkTextView *view;
    explicit ShownDesk(const QString &library)
        : window(library)
    {
        window.resize(1200, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        view = window.editor()->textView();
        view->setFocus();
    }
};

// Each test's letters live in a library of their own, read back once the desk has closed.
class LetterDeskWindowTest : public testing::Test {
protected:
    QString library() const { return folder.filePath(QStringLiteral("Library")); }
    QList<Page> savedPages() const { return PageRepository(library()).load().pages; }

private:
    QTemporaryDir folder;
};

// Changing a setting (from the row, a shortcut, the capsule or the Settings window) restyles the
// letter being written; it must never put back the text it had when it was opened.
TEST_F(LetterDeskWindowTest, ChangingTheDeskKeepsWhatWasTyped)
{
    {
        ShownDesk desk(library());
        LetterDeskWindow &window = desk.window;
        InkTextView *view = desk.view;
        QTest::keyClicks(view, QStringLiteral("Dear Ann"));
        QTest::qWait(20);
        ASSERT_EQ(window.editor()->text(), QStringLiteral("Dear Ann"));

        window.stage()->toggleSound();
        window.stage()->clickCapsule();
        window.stage()->toggleFocusMode();
        QTest::qWait(20);
        EXPECT_EQ(window.editor()->text(), QStringLiteral("Dear Ann"));
        // The row's own button does the same.
        QuietButton *night = window.stage()->controlRow()->button(QStringLiteral("Day writing"));
        ASSERT_NE(night, nullptr);
        QTest::mouseClick(night, Qt::LeftButton);
        QTest::keyClicks(view, QStringLiteral(","));
        QTest::qWait(20);
        EXPECT_EQ(window.editor()->text(), QStringLiteral("Dear Ann,"));
        ASSERT_TRUE(window.saveNow());
    }
    QStringList texts;
    for (const Page &page : savedPages())
        texts << page.text();
    EXPECT_EQ(texts, QStringList({QStringLiteral("Dear Ann,")}));
}

// The row's emphasis buttons have keys too: Ctrl+B turns bold on for what is typed next and off
// again, and the saved letter keeps the run as Markdown does.
TEST_F(LetterDeskWindowTest, EmphasisKeysEmboldenWhatIsTypedNext)
{
    {
        ShownDesk desk(library());
        LetterDeskWindow &window = desk.window;
        InkTextView *view = desk.view;
        QTest::keyClicks(view, QStringLiteral("Dear "));
        QTest::keySequence(&window, QKeySequence::Bold);
        QTest::keyClicks(view, QStringLiteral("Ann"));
        QTest::keySequence(&window, QKeySequence::Bold);
        QTest::keyClicks(view, QStringLiteral(","));
        QTest::qWait(20);
        ASSERT_EQ(window.editor()->text(), QStringLiteral("Dear Ann,"));
        ASSERT_TRUE(window.saveNow());
    }
    const QList<Page> pages = savedPages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.first().markdownText(), QStringLiteral("Dear **Ann**,"));
}

} // namespace
