#include "content/EditorArea.h"

#include <gtest/gtest.h>

#include "InkAttribute.h"
#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "PaperEditorCoordinator.h"
#include "support/NotificationBus.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

TEST(EditorArea, reportsEditsWithThePagesOwnLineEndingsAndNonBreakingSpaces)
{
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
        EXPECT_EQ(editor.text(), c.page);
        QSignalSpy edits(&editor, &EditorHost::textEdited);
        QTest::sendKeyEvent(QTest::Click, editor.textView(), Qt::Key_unknown, c.typed, Qt::NoModifier);
        ASSERT_EQ(edits.count(), 1);
        EXPECT_EQ(edits.at(0).at(0).toString(), c.reported);
    }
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
    editor.setPage(id, QStringLiteral("first, second version"));
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(editor.textView()->textCursor().position(), 5);
}

TEST(EditorArea, selectsTheRangeOfAJumpAddressedToItsPageOnly)
{
    EditorArea editor;
    const QUuid id = QUuid::createUuid();
    editor.setPage(id, QStringLiteral("intro\r\n## Usage\r\ntext"));
    const auto jump = [](const QUuid &page, int location, int length) {
        NotificationBus::shared().post(NotificationBus::jumpToRange, {},
            {{QStringLiteral("pageID"), QVariant::fromValue(page)},
                {QStringLiteral("range"), QVariantList {location, length}}});
    };
    jump(QUuid::createUuid(), 0, 5);
    EXPECT_FALSE(editor.textView()->textCursor().hasSelection());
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
        return view->inkLayout()->formatAt(position).hasProperty(InkAttribute::hiddenGlyph);
    };
    EXPECT_TRUE(hidden(0)) << "the number sign steps aside while the caret is elsewhere";
    EXPECT_TRUE(view->inkLayout()->paperElementAt(20).has_value()) << "the table is drawn as a grid";
    ASSERT_TRUE(view->tableMenu);

    editor.setShowsRawMarkdown(true);
    settle();
    EXPECT_FALSE(hidden(0));
    EXPECT_FALSE(view->inkLayout()->paperElementAt(20).has_value());

    editor.setShowsRawMarkdown(false);
    settle();
    EXPECT_TRUE(hidden(0));
}
