/*
 * Opens a Markdown page in a shown paper editor and clicks a task checkbox far below the caret.
 * The click must toggle the bracket without moving the caret or the scroll position, for both
 * paper motions. Typing afterwards must bring the scroll back to the caret. StyledPaper owns the
 * window that parents the editor, and its caret and clickBox helpers end by settling, so later
 * reads see the updated layout.
 */
#include <gtest/gtest.h>

#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "MarkdownPaperStyler.h"
#include "PaperEditor.h"
#include "PaperEditorCoordinator.h"

#include <QApplication>
#include <QScrollBar>
#include <QStringList>
#include <QTest>

#include <memory>

namespace {

/// A Markdown page on the paper editor with its styler, in a shown window.
struct StyledPaper {
    // Owns the top-level window; the editor is its Qt child and is deleted with it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    PaperEditor *editor = nullptr;

    explicit StyledPaper(const QString &text, WritingPreferences preferences = {})
    {
        PaperEditorContent content;
        content.pageID = QUuid::createUuid();
        content.text = text;
        content.preferences = preferences;
        content.usesMarkdownSource = true;
        editor = new PaperEditor(content, window.get());
        editor->setStyler(std::make_unique<MarkdownPaperStyler>());
        editor->setReduceMotion(true);
        editor->resize(800, 600);
        window->resize(800, 600);
        window->show();
        QApplication::setActiveWindow(window.get());
        settle();
    }

    InkTextView *view() const { return editor->textView(); }
    QScrollBar *bar() const { return view()->verticalScrollBar(); }
    void settle()
    {
        // Events and the coordinator's pending update are flushed in turn several times, since
        // handling one can queue more of the other.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            editor->coordinator()->flushUpdate();
        }
    }
    void caret(int position)
    {
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(position);
        view()->setTextCursor(cursor);
        settle();
    }
    // Clicks the checkbox drawn over the bracket at `bracket`.
    void clickBox(int bracket)
    {
        // The box is found from the bracket's caret rectangle in layout coordinates. Its point is
        // 3 px right of the centre, then moved up by the scroll value into viewport coordinates.
        const QRectF box = view()->inkLayout()->caretRect(bracket);
        const QPoint point = (box.center() + QPointF(3, 0)).toPoint() - QPoint(0, bar()->value());
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        settle();
    }
    bool caretInView() const
    {
        // True only when the whole drawn caret rectangle lies between the viewport's top and
        // bottom edges.
        const QRectF caret = view()->drawnCaretRect(view()->textCursor().position());
        return caret.top() >= 0 && caret.bottom() <= view()->viewport()->height();
    }
};

} // namespace

TEST(PaperEditorCheckbox, ticking_a_box_far_from_the_caret_leaves_the_paper_where_it_was)
{
    QStringList lines {QStringLiteral("- [ ] a task at the top")};
    for (int i = 0; i < 80; ++i)
        lines << QStringLiteral("line %1 of the list of chores").arg(i);
    lines << QString() << QStringLiteral("- [ ] a task far below") << QString();
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("more %1").arg(i);

    // Each motion gets a fresh page, so scrolling done for one motion cannot carry into the other.
    for (const PaperMotion motion : {PaperMotion::sheet, PaperMotion::roll}) {
        SCOPED_TRACE(motion == PaperMotion::sheet ? "sheet" : "roll");
        WritingPreferences preferences;
        preferences.paperMotion = motion;
        StyledPaper paper(lines.join(u'\n'), preferences);
        paper.caret(0);
        paper.bar()->setValue(0);
        paper.settle();
        ASSERT_TRUE(paper.caretInView());

        // Scroll by hand to the far task, whose box sits in the middle of the view.
        const int bracket = int(paper.editor->text().indexOf(u"[ ] a task far"));
        const QRectF box = paper.view()->inkLayout()->caretRect(bracket);
        // Setting the value to the box top minus half the viewport height puts the box top halfway
        // down the view.
        paper.bar()->setValue(int(box.top()) - paper.view()->viewport()->height() / 2);
        paper.settle();
        const int scrolled = paper.bar()->value();
        ASSERT_GT(scrolled, 0);
        // The caret is still at position 0 and now out of view, so a click that pulled the view to
        // the caret would change the scroll value.
        ASSERT_FALSE(paper.caretInView());

        paper.clickBox(bracket);
        EXPECT_TRUE(paper.editor->text().contains(u"- [x] a task far below"));
        // The click toggles the bracket but leaves the cursor at 0.
        EXPECT_EQ(paper.view()->textCursor().position(), 0);
        EXPECT_EQ(paper.bar()->value(), scrolled) << "the paper stays where the writer put it";

        // Unticking it keeps the paper still too.
        paper.clickBox(bracket);
        EXPECT_TRUE(paper.editor->text().contains(u"- [ ] a task far below"));
        EXPECT_EQ(paper.bar()->value(), scrolled);

        // Typing brings the caret back onto the writing line, as ever.
        QTest::keyClick(paper.view(), Qt::Key_A);
        paper.settle();
        // With the caret at 0, the typed letter lands before the first task's dash.
        EXPECT_TRUE(paper.editor->text().startsWith(u"a- [ ] a task at the top"));
        EXPECT_TRUE(paper.caretInView());
        // Typing scrolls back up toward the caret at the top, so the value drops below the
        // hand-scrolled one.
        EXPECT_LT(paper.bar()->value(), scrolled);
    }
}
