/*
 * Drives a PaperEditor inside a real, shown window and checks its behaviour end to end. The areas
 * covered are how the paper scrolls to keep the caret on the writing line, how edits share one
 * deferred coordinator update, when the styler refreshes and foresees, how page notifications are
 * answered, which areas are repainted, and how Markdown keys edit lists and headings. Most tests
 * build a Paper fixture, which lays the editor out above a line edit, gives it a clock the test
 * controls, and pumps events plus coordinator flushes until the view settles. Animations are
 * stepped by adding to that clock and waiting. Repaint correctness is checked by grabbing the
 * window from the screen and comparing it with a forced full repaint.
 */
#include "PaperEditor.h"

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "InkTextStyler.h"
#include "LetterFormatting.h"
#include "PaperEditorCoordinator.h"
#include "PaperSheet.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

QString lines(int count)
{
    QStringList result;
    for (int i = 0; i < count; ++i)
        result << QStringLiteral("line %1 of the letter").arg(i);
    return result.join(u'\n');
}

// A styler that styles nothing and only records each refresh call, so tests can count passes and
// see whether each one asked for a reset and whether an input method was composing at the time.
class CountingStyler : public InkTextStyler {
public:
    void refresh(InkTextView &view, bool showingSource, bool reset) override
    {
        // hasMarkedText is read at call time, so a refresh that ran during a composition would be
        // recorded with composing set to true.
        calls.append({showingSource, reset, view.hasMarkedText()});
    }
    // Says there is more to foresee three times in four.
    bool foresee(InkTextView &view) override
    {
        // Any foresee call made while an input method composes fails the running test.
        EXPECT_FALSE(view.hasMarkedText());
        // Counts every call and returns false on the 4th, 8th and every later multiple of four, so
        // a caller that keeps calling while the answer is true stops on a count divisible by four,
        // which the foresee test checks.
        return ++foreseen % 4 != 0;
    }
    int foreseen = 0;
    // One entry per refresh, stored in call order, so calls.last() is always the most recent pass.
    struct Call {
        bool showingSource;
        bool reset;
        bool composing;
    };
    QList<Call> calls;
};

// Owns a shown window in which the editor fills all the space above a one-line field. The editor
// and field are Qt children of the window, so the raw pointers stay valid exactly as long as the
// fixture holds the window.
struct Paper {
    // The editor shares its window with a line edit that can hold the focus instead.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    PaperEditor *editor = nullptr;
    QLineEdit *field = nullptr;
    // Seconds reported to the editor through setClock; tests add to it to step animations, for
    // example 0.09 is half of a 0.18 s feed.
    double clock = 100;

    // Passing false for markdown gives letter mode. Every construction creates a fresh page ID, so
    // two Paper objects never share a page.
    explicit Paper(const QString &text, WritingPreferences preferences = {}, bool markdown = true)
    {
        PaperEditorContent content;
        content.pageID = QUuid::createUuid();
        content.text = text;
        content.preferences = preferences;
        content.usesMarkdownSource = markdown;
        editor = new PaperEditor(content, window.get());
        field = new QLineEdit(window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(editor, 1);
        layout->addWidget(field);
        // The lambda captures this, so the editor reads whatever value the test last put in clock;
        // the fixture must stay at this address for as long as the editor lives.
        editor->setClock([this] { return clock; });
        window->resize(800, 600);
        window->show();
        // Activating the window lets keyboard focus and simulated key clicks reach the view.
        QApplication::setActiveWindow(window.get());
        // Settling before returning means every test starts with layout, scroll position and caret
        // already applied.
        settle();
    }

    InkTextView *view() const { return editor->textView(); }
    QScrollBar *bar() const { return view()->verticalScrollBar(); }
    int viewportHeight() const { return view()->viewport()->height(); }
    // Runs four rounds of event processing, each followed by a forced coordinator flush, so
    // deferred updates, and any work those updates post in turn, are applied before a test
    // measures anything.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            editor->coordinator()->flushUpdate();
        }
    }
    // The caret rectangle as drawn, relative to the viewport; tests compare its bottom with the
    // viewport height minus a fixed margin.
    QRectF caret() const { return view()->drawnCaretRect(view()->textCursor().position()); }
    // Settles after each click, so typing a key 30 times runs 30 complete update passes instead of
    // batching them into one.
    void type(int key, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(view(), Qt::Key(key));
            settle();
        }
    }
};

// Adds up the area of every paint event a widget receives.
class PaintedArea : public QObject {
public:
    // The widget is not owned. Qt drops the filter when this object is destroyed, so a PaintedArea
    // on the stack stops counting at the end of its scope.
    explicit PaintedArea(QWidget *widget) { widget->installEventFilter(this); }
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Adds up each rectangle of the paint region rather than its bounding rectangle, so
            // two small areas far apart count only their own size.
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(rect.width()) * rect.height();
        }
        // Returning false lets every paint go through; the filter only observes.
        return false;
    }
};

// What the window shows now, as the platform holds it.
QImage shown(QWidget *window)
{
    // Grabs from the screen rather than rendering the widget, so the image holds what earlier
    // partial repaints really left there.
    return QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
}

} // namespace

TEST(PaperEditor, many_edits_in_one_pass_share_one_deferred_update)
{
    Paper paper(QStringLiteral("start"));
    QSignalSpy edited(paper.editor, &PaperEditor::edited);
    // The update count is read before editing so that the test measures only the updates caused by
    // the 25 inserts below.
    const int before = paper.editor->coordinator()->updateCount();
    QTextCursor cursor = paper.view()->textCursor();
    for (int i = 0; i < 25; ++i)
        cursor.insertText(QStringLiteral("x"));
    paper.view()->setTextCursor(cursor);
    // All 25 inserts through one cursor have run, yet the update is still pending and has not been
    // counted.
    EXPECT_TRUE(paper.editor->coordinator()->isUpdateScheduled());
    EXPECT_EQ(paper.editor->coordinator()->updateCount(), before);
    // The next round of event processing runs the one shared update, which must account for all 25
    // edits.
    QCoreApplication::processEvents();
    EXPECT_EQ(paper.editor->coordinator()->updateCount(), before + 1);
    // edited is still emitted once per insert; only the layout update is shared.
    EXPECT_EQ(edited.count(), 25);
    EXPECT_EQ(paper.editor->text(), QStringLiteral("start") + QString(25, u'x'));
}

TEST(PaperEditor, from_the_bottom_the_caret_line_stays_on_the_lower_writing_line)
{
    WritingPreferences preferences;
    preferences.paperStartPosition = PaperStartPosition::bottom;
    Paper paper(QStringLiteral("first"), preferences);
    // When the paper starts at the bottom, the writing line sits 4 pixels above the viewport
    // bottom; a viewport 570 pixels high puts it at 566.
    const qreal limit = paper.viewportHeight() - 4;
    EXPECT_NEAR(paper.caret().bottom(), limit, 1.0);
    for (int i = 0; i < 5; ++i) {
        paper.type(Qt::Key_Return);
        paper.type(Qt::Key_A);
        EXPECT_NEAR(paper.caret().bottom(), limit, 1.0) << "after line " << i;
    }
    // The text grew above a caret that stayed fixed, so the scroll bar must have moved away from
    // 0.
    EXPECT_GT(paper.bar()->value(), 0);
}

TEST(PaperEditor, a_return_on_the_writing_line_moves_the_paper_once)
{
    // Every scroll moves the whole viewport's pixels: the sheet jumps to the new line at once,
    // and the roll stays where it was until its feed animates.
    for (const auto &[motion, moves] :
        {std::pair {PaperMotion::sheet, 1}, std::pair {PaperMotion::roll, 0}}) {
        SCOPED_TRACE(int(motion));
        WritingPreferences preferences;
        preferences.paperStartPosition = PaperStartPosition::bottom;
        preferences.paperMotion = motion;
        Paper paper(lines(40), preferences);
        paper.view()->moveCursor(QTextCursor::End);
        paper.settle();
        // Counts scroll bar value changes, so any intermediate scroll step would also show up in
        // the count.
        int changes = 0;
        QObject::connect(paper.bar(), &QScrollBar::valueChanged, [&changes] { ++changes; });
        QTest::keyClick(paper.view(), Qt::Key_Return);
        QCoreApplication::processEvents();
        // The flush after processEvents runs the deferred update, so its scroll is counted before
        // the check.
        paper.editor->coordinator()->flushUpdate();
        EXPECT_EQ(changes, moves);
        // Advancing the clock and waiting lets the roll's feed animation finish, so both kinds of
        // motion end with the caret on the writing line.
        paper.clock += 1;
        QTest::qWait(40);
        paper.settle();
        EXPECT_NEAR(paper.caret().bottom(), paper.viewportHeight() - 4, 1.0);
    }
}

TEST(PaperEditor, from_the_top_the_paper_feeds_only_once_the_caret_passes_the_limit)
{
    Paper paper(QStringLiteral("first"));
    // From the top, the limit is 28 pixels above the viewport bottom rather than 4.
    const qreal limit = paper.viewportHeight() - 28;
    EXPECT_EQ(paper.bar()->value(), 0);
    qreal previousBottom = paper.caret().bottom();
    bool fed = false;
    for (int i = 0; i < 40; ++i) {
        paper.type(Qt::Key_Return);
        const qreal bottom = paper.caret().bottom();
        EXPECT_LE(bottom, limit + 1.0);
        // Until the bar moves, each return must lower the caret; once the paper has fed, the caret
        // must stay pinned at the limit.
        if (paper.bar()->value() > 0) {
            fed = true;
            EXPECT_NEAR(bottom, limit, 1.0);
        } else {
            EXPECT_GT(bottom, previousBottom);
        }
        previousBottom = bottom;
    }
    EXPECT_TRUE(fed);
}

TEST(PaperEditor, scrolling_stops_where_the_end_of_the_text_reaches_the_writing_line)
{
    Paper paper(lines(80));
    const qreal limit = paper.viewportHeight() - 28;
    paper.bar()->setValue(0);
    // Asking for more than the maximum is clamped to it, so this shows that the maximum scroll
    // puts the end of the text on the writing line rather than at the viewport bottom.
    paper.bar()->setValue(paper.bar()->maximum() + 500);
    paper.settle();
    // characterCount includes the document's closing paragraph separator, so subtracting one gives
    // the last position a cursor can take.
    const int end = paper.view()->document()->characterCount() - 1;
    EXPECT_NEAR(paper.view()->drawnCaretRect(end).bottom(), limit, 1.0);
    // No sideways scrolling at all.
    EXPECT_EQ(paper.view()->horizontalScrollBar()->maximum(), 0);

    // Deleting lines at the end scrolls back only as far as the end of the text needs.
    paper.view()->moveCursor(QTextCursor::End);
    for (int i = 0; i < 3; ++i) {
        QTextCursor cursor = paper.view()->textCursor();
        // Selecting back to the block start and one character further takes the preceding newline
        // as well, so the removal deletes the whole last line.
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        paper.settle();
        const int last = paper.view()->document()->characterCount() - 1;
        EXPECT_NEAR(paper.view()->drawnCaretRect(last).bottom(), limit, 1.0) << "after deleting line " << i;
    }
}

TEST(PaperEditor, a_rolled_paper_feeds_in_an_eased_animation_and_a_sheet_jumps)
{
    WritingPreferences preferences;
    preferences.paperStartPosition = PaperStartPosition::bottom;
    preferences.paperMotion = PaperMotion::roll;
    Paper paper(QStringLiteral("first"), preferences);
    // The scroll position before the return; the roll must not have moved from here by the time
    // the update has run.
    const int origin = paper.bar()->value();
    QTest::keyClick(paper.view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    paper.editor->coordinator()->flushUpdate();
    // The return has started a feed without moving the bar yet; the roll then advances according
    // to the fixture's clock.
    ASSERT_TRUE(paper.editor->coordinator()->isFeeding());
    EXPECT_EQ(paper.bar()->value(), origin);

    // Half way through 0.18 s the ease-out curve has covered seven eighths.
    paper.clock += 0.09;
    QTest::qWait(40);
    // The target scroll puts the caret's bottom in the layout 4 pixels above the viewport bottom;
    // with origin 100, caret bottom 700 and a viewport 570 high, this gives 100 + (700 - 566 -
    // 100) = 134.
    const int target = origin
        + int(std::lround(paper.view()->inkLayout()->caretRect(paper.view()->textCursor().position()).bottom()
            - (paper.viewportHeight() - 4) - origin));
    // With origin 100 and target 134, the bar should read about 100 + 0.875 × 34 = 129.75.
    EXPECT_NEAR(paper.bar()->value(), origin + 0.875 * (target - origin), 1.0);
    // This brings the total to 0.19 s, past the 0.18 s feed, so the animation has ended and the
    // bar sits exactly on target.
    paper.clock += 0.1;
    QTest::qWait(40);
    EXPECT_FALSE(paper.editor->coordinator()->isFeeding());
    EXPECT_EQ(paper.bar()->value(), target);

    // A wheel turn during a feed stops it where it is.
    QTest::keyClick(paper.view(), Qt::Key_Return);
    QCoreApplication::processEvents();
    paper.editor->coordinator()->flushUpdate();
    ASSERT_TRUE(paper.editor->coordinator()->isFeeding());
    // A wheel turn of one notch downward, 120 eighths of a degree, sent to the viewport, which
    // receives wheel input.
    QWheelEvent wheel(QPointF(10, 10), paper.view()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(paper.view()->viewport(), &wheel);
    // Checked straight after sendEvent, with no event processing in between, so the feed must stop
    // while the wheel event is handled.
    EXPECT_FALSE(paper.editor->coordinator()->isFeeding());

    // With reduced motion the paper jumps.
    paper.editor->setReduceMotion(true);
    QTest::keyClick(paper.view(), Qt::Key_Return);
    paper.settle();
    EXPECT_FALSE(paper.editor->coordinator()->isFeeding());
    EXPECT_NEAR(paper.caret().bottom(), paper.viewportHeight() - 4, 1.0);
}

TEST(PaperEditor, a_long_paste_is_not_animated)
{
    WritingPreferences preferences;
    preferences.paperStartPosition = PaperStartPosition::bottom;
    preferences.paperMotion = PaperMotion::roll;
    Paper paper(QStringLiteral("first"), preferences);
    QMimeData mime;
    mime.setText(lines(30));
    // Thirty lines inserted at once would need a long feed; the paper must be on the writing line
    // as soon as the view settles, with no feed running.
    paper.view()->insertFromMimeData(&mime);
    paper.settle();
    EXPECT_FALSE(paper.editor->coordinator()->isFeeding());
    EXPECT_NEAR(paper.caret().bottom(), paper.viewportHeight() - 4, 1.0);
}

TEST(PaperEditor, reports_the_caret_once_per_change)
{
    Paper paper(QStringLiteral("abc"));
    QSignalSpy carets(paper.editor, &PaperEditor::caretMoved);
    // One settled key click must give exactly one caretMoved report.
    paper.type(Qt::Key_D);
    ASSERT_EQ(carets.count(), 1);
    // The CaretPosition is the first argument of the most recent emission.
    const CaretPosition caret = carets.last().first().value<CaretPosition>();
    EXPECT_NEAR(caret.bottom, paper.caret().bottom(), 0.01);
    EXPECT_NEAR(caret.x, paper.caret().left(), 0.01);
    EXPECT_TRUE(caret.visible);
    EXPECT_EQ(caret.startPosition, PaperStartPosition::top);
    EXPECT_FALSE(caret.followingTextBottom.has_value());
    // A further caret update, scheduled while nothing has moved, must not produce a second report.
    paper.editor->coordinator()->scheduleCaretUpdate(false);
    paper.settle();
    EXPECT_EQ(carets.count(), 1);
}

TEST(PaperEditor, runs_the_styler_once_per_pass_and_rebuilds_only_when_asked)
{
    Paper paper(QStringLiteral("abc"));
    auto styler = std::make_unique<CountingStyler>();
    CountingStyler *counting = styler.get();
    // Installing a styler runs one full refresh with reset set to true.
    paper.editor->setStyler(std::move(styler));
    paper.settle();
    ASSERT_EQ(counting->calls.size(), 1);
    EXPECT_TRUE(counting->calls.last().reset);

    // Three letters typed and then settled make one pass, which brings one refresh without reset.
    QTest::keyClicks(paper.view(), QStringLiteral("def"));
    paper.settle();
    ASSERT_EQ(counting->calls.size(), 2);
    EXPECT_FALSE(counting->calls.last().reset);

    PaperEditorContent content = paper.editor->content();
    content.text = paper.editor->text();
    // A changed preference followed by a reload asks for a rebuild, so the refresh after it has
    // reset set to true again.
    content.preferences.inkStrength = 0.5;
    paper.editor->load(content);
    paper.settle();
    ASSERT_EQ(counting->calls.size(), 3);
    EXPECT_TRUE(counting->calls.last().reset);

    // Never while an input method composes; once it commits.
    QInputMethodEvent preedit(QStringLiteral("ka"), {});
    QCoreApplication::sendEvent(paper.view(), &preedit);
    paper.settle();
    EXPECT_EQ(counting->calls.size(), 3);
    // A commit with no preedit ends the composition and must bring exactly one refresh, and that
    // refresh must see no marked text.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u304b"));
    QCoreApplication::sendEvent(paper.view(), &commit);
    paper.settle();
    ASSERT_EQ(counting->calls.size(), 4);
    EXPECT_FALSE(counting->calls.last().composing);
}

TEST(PaperEditor, foresees_between_caret_moves_and_waits_for_a_pause_in_typing)
{
    Paper paper(lines(30));
    auto styler = std::make_unique<CountingStyler>();
    CountingStyler *counting = styler.get();
    paper.editor->setStyler(std::move(styler));
    paper.settle();
    // Settling alone does not foresee; foreseeing waits until the paper is still.
    EXPECT_EQ(counting->foreseen, 0) << "not before the paper is still";
    QTest::qWait(150);
    EXPECT_GT(counting->foreseen, 0);
    // A count that lands on a multiple of four shows foresee was called again and again until
    // CountingStyler answered that nothing was left.
    EXPECT_EQ(counting->foreseen % 4, 0) << "called again while it has more to foresee";

    // A caret move is foreseen from soon after.
    int before = counting->foreseen;
    paper.type(Qt::Key_Up);
    QTest::qWait(150);
    EXPECT_GT(counting->foreseen, before);

    // Typing is not interrupted by it; a pause is.
    before = counting->foreseen;
    // Keys 60 ms apart never leave a long enough pause, so no foreseeing may happen while typing.
    for (int i = 0; i < 4; ++i) {
        paper.type(Qt::Key_A);
        QTest::qWait(60);
    }
    EXPECT_EQ(counting->foreseen, before);
    // A 600 ms pause is long enough for foreseeing to resume.
    QTest::qWait(600);
    EXPECT_GT(counting->foreseen, before);
}

TEST(PaperEditor, loading_the_same_page_keeps_caret_and_undo_and_a_new_page_starts_at_the_end)
{
    Paper paper(QStringLiteral("hello"));
    QTest::keyClicks(paper.view(), QStringLiteral(" world"));
    paper.settle();
    QTextCursor cursor = paper.view()->textCursor();
    // Puts the caret at 3, inside "hello world", so the reload has a caret position to keep.
    cursor.setPosition(3);
    paper.view()->setTextCursor(cursor);

    PaperEditorContent content = paper.editor->content();
    content.text = paper.editor->text();
    // Reloading the same page ID with the same text must keep both the caret position and the undo
    // stack.
    paper.editor->load(content);
    paper.settle();
    EXPECT_EQ(paper.view()->textCursor().position(), 3);
    EXPECT_TRUE(paper.view()->document()->isUndoAvailable());

    // Same page with different text: the caret ends at 2, the length of "hi".
    content.text = QStringLiteral("hi");
    paper.editor->load(content);
    paper.settle();
    EXPECT_EQ(paper.editor->text(), QStringLiteral("hi"));
    EXPECT_EQ(paper.view()->textCursor().position(), 2);

    // A new page ID puts the caret at the end of the text, which is 12 for "another page".
    content.pageID = QUuid::createUuid();
    content.text = QStringLiteral("another page");
    paper.editor->load(content);
    paper.settle();
    EXPECT_EQ(paper.view()->textCursor().position(), 12);
}

TEST(PaperEditor, answers_focus_jump_and_emphasis_requests_for_its_own_page)
{
    Paper paper(lines(60));
    const QUuid page = paper.editor->content().pageID;
    // Focus is given to the field first, so that a focus request that is taken shows up as the
    // view gaining focus.
    paper.field->setFocus();
    ASSERT_TRUE(paper.field->hasFocus());

    // A request that names another page is ignored.
    paper.editor->handleNotification(PaperEditor::focusEditorNotification, QUuid::createUuid(), {});
    EXPECT_FALSE(paper.view()->hasFocus());
    // With no page named, a Markdown-mode editor does not take the request.
    paper.editor->handleNotification(PaperEditor::focusEditorNotification, {}, {});
    EXPECT_FALSE(paper.view()->hasFocus()) << "Markdown mode needs the page identity";
    paper.editor->handleNotification(PaperEditor::focusEditorNotification, page, {});
    EXPECT_TRUE(paper.view()->hasFocus());

    // Jumping puts the line 72 pixels below the top of the view.
    const int target = paper.view()->document()->findBlockByNumber(30).position();
    // The jump request names the page inside its dictionary and carries a two-element range that
    // starts at block 30.
    paper.editor->handleNotification(PaperEditor::jumpToRangeNotification, {},
        {{QStringLiteral("pageID"), page}, {QStringLiteral("range"), QVariantList {target, 4}}});
    paper.settle();
    EXPECT_EQ(paper.view()->textCursor().position(), target);
    EXPECT_NEAR(paper.caret().top(), 72, 1.0);
    const int scrolled = paper.bar()->value();
    // A jump meant for another page must leave the scroll position untouched.
    paper.editor->handleNotification(PaperEditor::jumpToRangeNotification, {},
        {{QStringLiteral("pageID"), QUuid::createUuid()}, {QStringLiteral("range"), QVariantList {0, 0}}});
    EXPECT_EQ(paper.bar()->value(), scrolled);

    // Toggling an emphasis wraps the selection in Markdown; another page's request is ignored.
    QTextCursor cursor(paper.view()->document());
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    paper.view()->setTextCursor(cursor);
    // The selection covers "line", positions 0 to 4; the emphasis is passed as its raw value.
    paper.editor->handleNotification(PaperEditor::toggleEmphasisNotification,
        qint64(TextEmphasis::bold.rawValue), {{QStringLiteral("pageID"), QUuid::createUuid()}});
    EXPECT_TRUE(paper.editor->text().startsWith(QStringLiteral("line 0")));
    paper.editor->handleNotification(
        PaperEditor::toggleEmphasisNotification, qint64(TextEmphasis::bold.rawValue), {});
    // Bold wraps the four selected characters in double asterisks in the Markdown source.
    EXPECT_TRUE(paper.editor->text().startsWith(QStringLiteral("**line** 0")));

    // Nothing is taken while a dialog holds the window.
    QDialog dialog(paper.window.get());
    // A window-modal dialog must block both the italic toggle and the focus request that follow.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.show();
    paper.field->setFocus();
    paper.editor->handleNotification(
        PaperEditor::toggleEmphasisNotification, qint64(TextEmphasis::italic.rawValue), {});
    paper.editor->handleNotification(PaperEditor::focusEditorNotification, page, {});
    EXPECT_TRUE(paper.editor->text().startsWith(QStringLiteral("**line** 0")));
    EXPECT_FALSE(paper.view()->hasFocus());
}

TEST(PaperEditor, in_letter_mode_requests_without_a_page_count_and_emphasis_changes_are_reported)
{
    // false selects letter mode, in which emphasis is kept as formatting runs rather than Markdown
    // markers.
    Paper paper(QStringLiteral("a letter"), {}, false);
    QSignalSpy emphasis(paper.editor, &PaperEditor::emphasisChanged);
    paper.field->setFocus();
    ASSERT_TRUE(paper.field->hasFocus());
    paper.editor->handleNotification(PaperEditor::focusEditorNotification, QUuid::createUuid(), {});
    EXPECT_FALSE(paper.view()->hasFocus());
    // Unlike Markdown mode, a request with no page named does focus the letter.
    paper.editor->handleNotification(PaperEditor::focusEditorNotification, {}, {});
    EXPECT_TRUE(paper.view()->hasFocus());

    QTextCursor cursor(paper.view()->document());
    // Selects positions 2 to 8, the word "letter" in "a letter".
    cursor.setPosition(2);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    paper.view()->setTextCursor(cursor);
    paper.settle();
    emphasis.clear();
    paper.editor->handleNotification(
        PaperEditor::toggleEmphasisNotification, qint64(TextEmphasis::italic.rawValue), {});
    paper.settle();
    // The run is start 2, length 6, italic, covering the six selected characters.
    EXPECT_EQ(paper.editor->formatting(), (QList<TextFormatRun> {{2, 6, TextEmphasis::italic}}));
    // emphasisChanged fires exactly once, carrying the emphasis that was just applied.
    ASSERT_EQ(emphasis.count(), 1);
    EXPECT_EQ(emphasis.last().first().value<TextEmphasis>(), TextEmphasis::italic);
}

TEST(PaperEditor, stays_usable_in_a_window_a_hundred_pixels_wide_and_at_both_font_clamps)
{
    // Runs the same checks at two font sizes, 15 and 28.
    for (const double size : {15.0, 28.0}) {
        WritingPreferences preferences;
        preferences.fontSize = size;
        Paper paper(lines(20), preferences);
        // At 100 pixels wide, the text container must still be at least one pixel wide.
        paper.window->resize(100, 300);
        paper.settle();
        EXPECT_GE(paper.view()->inkLayout()->containerWidth(), 1);
        QTest::keyClicks(paper.view(), QStringLiteral("xyz"));
        paper.settle();
        const QRectF caret = paper.caret();
        EXPECT_TRUE(caret.isValid());
        EXPECT_LE(caret.bottom(), paper.viewportHeight() + 1);
        // The caret is where the text control puts it.
        const QRect control = paper.view()->cursorRect();
        EXPECT_NEAR(control.x(), caret.x(), 1.0);
        EXPECT_NEAR(control.y(), caret.y(), 1.0);
        // The default line height must stay close to 1.1 times the font size, within 0.25 either
        // way.
        EXPECT_NEAR(paper.view()->inkLayout()->defaultLineHeight() / size, 1.1, 0.25);
    }
}

TEST(PaperSheet, frames_the_editor_to_the_paper_width_of_the_desk_layout)
{
    PaperEditorContent content;
    content.pageID = QUuid::createUuid();
    content.text = QStringLiteral("on the sheet");
    auto *editor = new PaperEditor(content);
    PaperSheet sheet(editor);
    sheet.show();
    struct Case {
        int windowWidth;
        double paperWidth;
    };
    // Paper width for each window width: 800 gives 696, 2000 is held to 720, and 50 still gives 1;
    // the paper is centred every time.
    for (const Case c : {Case {800, 696}, Case {2000, 720}, Case {50, 1}}) {
        sheet.resize(c.windowWidth, 500);
        EXPECT_DOUBLE_EQ(sheet.paperRect().width(), c.paperWidth) << c.windowWidth;
        EXPECT_NEAR(sheet.paperRect().center().x(), c.windowWidth / 2.0, 0.01);
        // The editor spans the paper's aligned rectangle horizontally and is 442 pixels high
        // inside a sheet 500 pixels high.
        EXPECT_EQ(editor->geometry(),
            QRect(sheet.paperRect().toAlignedRect().x(), 0, sheet.paperRect().toAlignedRect().width(), 442));
    }
    // In focus mode the same 2000-pixel window gives a wider paper, 960.
    sheet.setFocusMode(true);
    sheet.resize(2000, 500);
    EXPECT_DOUBLE_EQ(sheet.paperRect().width(), 960);
    EXPECT_EQ(PaperSheet::paperColor(PaperKind::cream, false), QColor(229, 215, 183));
}

TEST(PaperEditor, caret_moves_repaint_only_what_changed_and_leave_the_paper_as_a_full_repaint_would)
{
    Paper paper(lines(120));
    // Thirty presses of Up leave the caret in the middle of the document, with room to move both
    // ways and to make the paper feed.
    paper.type(Qt::Key_Up, 30);
    QWidget *viewport = paper.view()->viewport();
    // The whole viewport area; each caret move must repaint less than a quarter of it.
    const qint64 area = qint64(viewport->width()) * viewport->height();
    PaintedArea painted(viewport);
    const int scrolled = paper.bar()->value();
    for (const int key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left}) {
        painted.pixels = 0;
        paper.type(key);
        EXPECT_GT(painted.pixels, 0) << "the caret moved";
        // Feeding the paper moves what is drawn; only the line that comes into view and the
        // caret's old and new places are drawn anew.
        EXPECT_LT(painted.pixels, area / 4) << "key " << key;
    }
    EXPECT_NE(paper.bar()->value(), scrolled) << "the paper fed";

    // A selection made and dropped again, then what partial repaints left on screen against a
    // fresh paint of everything.
    QTest::keyClick(paper.view(), Qt::Key_Right, Qt::ShiftModifier);
    paper.settle();
    paper.type(Qt::Key_Up);
    paper.type(Qt::Key_Right);
    const QImage partial = shown(paper.window.get());
    viewport->repaint();
    // The screen after partial repaints must match a full repaint pixel for pixel.
    EXPECT_EQ(partial, shown(paper.window.get()));
}

namespace {

// The largest difference of one colour channel between two images of one size. A line drawn from
// its picture blends a level or two apart from the same line drawn directly; anything left
// stale or drawn in the wrong place differs by far more.
int largestDifference(const QImage &a, const QImage &b)
{
    // Images of different sizes report 255, the largest possible channel difference.
    if (a.size() != b.size())
        return 255;
    // Converting to RGB32 lets every scan line be read as QRgb words; alpha is never compared.
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            // Keeps the largest channel difference seen so far; pixels (10, 20, 30) and (12, 19,
            // 30) differ by 2.
            largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])),
                std::abs(qGreen(p[x]) - qGreen(q[x])), std::abs(qBlue(p[x]) - qBlue(q[x]))});
        }
    }
    return largest;
}

TEST(PaperEditor, a_block_that_grows_or_shrinks_moves_what_lies_below_instead_of_drawing_it_again)
{
    Paper paper(lines(120));
    paper.type(Qt::Key_Up, 60);
    QWidget *viewport = paper.view()->viewport();
    const qint64 width = viewport->width();
    // A line a third of the way down, with two thirds of the view below it.
    const QTextBlock block = paper.view()->cursorForPosition(QPoint(20, viewport->height() / 3)).block();
    // The block's bottom edge in viewport coordinates, found by subtracting the scroll position.
    const qreal bottom = paper.view()->inkLayout()->blockBoundingRect(block).bottom() - paper.bar()->value();
    ASSERT_LT(bottom, viewport->height() / 2);
    // The area below the block: 800 wide with 380 pixels below gives 304000, and each restyle must
    // paint less than half of that.
    const qint64 below = width * qint64(viewport->height() - bottom);
    PaintedArea painted(viewport);

    InkBlockStyle taller;
    taller.spacingAfter = 40;
    const auto restyle = [&](const InkBlockStyle &style) {
        painted.pixels = 0;
        paper.view()->inkLayout()->setBlockStyle(block, style);
        paper.settle();
        EXPECT_GT(painted.pixels, 0);
        EXPECT_LT(painted.pixels, below / 2) << "the lines below were moved, not drawn again";
        const QImage partial = shown(paper.window.get());
        viewport->repaint();
        // Allows up to 4 levels per channel for the blending of lines drawn from pictures.
        EXPECT_LE(largestDifference(partial, shown(paper.window.get())), 4);
    };
    restyle(taller);
    // Restoring the default style shrinks the block again, which checks the opposite direction.
    restyle(InkBlockStyle {});

    // Words that wrap the line onto a second one move the rest down the same way. (Inserted
    // rather than typed: letters struck in flight would lie over the paper.)
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock);
    painted.pixels = 0;
    cursor.insertText(QStringLiteral(" and a long tail of words that wraps onto the next line of paper"));
    paper.settle();
    // The test is only meaningful if the added words really wrapped the block onto a second line.
    ASSERT_GT(block.layout()->lineCount(), 1);
    EXPECT_LT(painted.pixels, below / 2);
    const QImage typed = shown(paper.window.get());
    viewport->repaint();
    EXPECT_LE(largestDifference(typed, shown(paper.window.get())), 4);
}

TEST(PaperEditor, a_line_that_wraps_at_the_writing_line_feeds_the_paper_and_moves_what_lies_below)
{
    Paper paper(lines(120));
    // Ctrl+Home puts the caret at the very start of the text before moving down.
    QTest::keyClick(paper.view(), Qt::Key_Home, Qt::ControlModifier);
    paper.settle();
    // Forty presses of Down take the caret far enough that the writing line holds it and the paper
    // has scrolled.
    paper.type(Qt::Key_Down, 40);
    QWidget *viewport = paper.view()->viewport();
    const int scrolled = paper.bar()->value();
    ASSERT_GT(scrolled, 0) << "the caret rides the writing line";

    QTextCursor caret = paper.view()->textCursor();
    caret.movePosition(QTextCursor::EndOfBlock);
    caret.insertText(QStringLiteral(" and a long tail of words that wraps onto the next line of paper"));
    paper.view()->setTextCursor(caret);
    paper.settle();
    // Wrapping onto a new line at the writing line must feed the paper further.
    EXPECT_GT(paper.bar()->value(), scrolled) << "the paper fed";
    const QImage fed = shown(paper.window.get());
    viewport->repaint();
    EXPECT_LE(largestDifference(fed, shown(paper.window.get())), 4);
}

} // namespace

TEST(PaperEditor, return_continues_lists_and_quotes_as_one_undo_step_each)
{
    Paper paper(QStringLiteral("- [x] apples"));
    QTest::keyClick(paper.view(), Qt::Key_Return);
    // Return after a checked item continues the list with an unchecked box.
    EXPECT_EQ(paper.editor->text(), QStringLiteral("- [x] apples\n- [ ] "));
    // One undo removes the whole continuation, newline and marker together.
    paper.view()->undoEdit();
    EXPECT_EQ(paper.editor->text(), QStringLiteral("- [x] apples"));
    paper.view()->redoEdit();

    QTest::keyClicks(paper.view(), QStringLiteral("pears"));
    QTest::keyClick(paper.view(), Qt::Key_Return);
    QTest::keyClick(paper.view(), Qt::Key_Return); // the empty item ends the list
    EXPECT_EQ(paper.editor->text(), QStringLiteral("- [x] apples\n- [ ] pears\n\n"));
    // Undo brings back the empty item, so ending the list was a single step.
    paper.view()->undoEdit();
    EXPECT_EQ(paper.editor->text(), QStringLiteral("- [x] apples\n- [ ] pears\n- [ ] "));
    paper.view()->redoEdit();

    QTest::keyClicks(paper.view(), QStringLiteral("> quoted"));
    QTest::keyClick(paper.view(), Qt::Key_Return, Qt::ShiftModifier); // a plain line break
    QTest::keyClicks(paper.view(), QStringLiteral("lazy"));
    // Return after a line continued by Shift+Return adds only a newline, with no quote marker.
    QTest::keyClick(paper.view(), Qt::Key_Return);
    paper.settle();
    EXPECT_EQ(paper.editor->text(), QStringLiteral("- [x] apples\n- [ ] pears\n\n> quoted\nlazy\n"));
}

TEST(PaperEditor, list_keys_leave_fenced_code_and_the_raw_source_alone)
{
    // Inside a code fence the dash line is code, so Return adds a bare newline.
    Paper fenced(QStringLiteral("```\n- not an item"));
    QTest::keyClick(fenced.view(), Qt::Key_Return);
    EXPECT_EQ(fenced.editor->text(), QStringLiteral("```\n- not an item\n"));

    Paper raw(QStringLiteral("1. one"));
    PaperEditorContent content = raw.editor->content();
    // Reloading with the raw Markdown source shown switches off list continuation.
    content.showsRawMarkdown = true;
    raw.editor->load(content);
    raw.settle();
    QTest::keyClick(raw.view(), Qt::Key_Return);
    EXPECT_EQ(raw.editor->text(), QStringLiteral("1. one\n"));
    // Backspace removes that bare newline, so the text is "1. one" again before list handling is
    // switched back on.
    QTest::keyClick(raw.view(), Qt::Key_Backspace);
    content.showsRawMarkdown = false;
    content.text = raw.editor->text();
    raw.editor->load(content);
    raw.settle();
    QTest::keyClick(raw.view(), Qt::Key_Return);
    // With rendering back on, the numbered list continues with "2. ".
    EXPECT_EQ(raw.editor->text(), QStringLiteral("1. one\n2. "));
}

TEST(PaperEditor, home_stops_after_the_hidden_marker_before_the_line_start)
{
    Paper paper(QStringLiteral("## A heading"));
    QTest::keyClick(paper.view(), Qt::Key_Home);
    // The first Home stops at 3, just after the three-character "## " marker.
    EXPECT_EQ(paper.view()->textCursor().position(), 3);
    QTest::keyClick(paper.view(), Qt::Key_Home);
    EXPECT_EQ(paper.view()->textCursor().position(), 0);

    QTest::keyClick(paper.view(), Qt::Key_End);
    // Shift+Home from the end selects only the heading text, leaving the marker out.
    QTest::keyClick(paper.view(), Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(paper.view()->textCursor().selectedText(), QStringLiteral("A heading"));
}

TEST(PaperEditor, by_night_a_letter_is_inked_light_on_the_dark_paper_as_markdown_is)
{
    const auto luminance = [](const QColor &c) {
        // Turns a gamma-encoded channel into a linear one; values of 0.03928 and below are divided
        // by 12.92.
        const auto channel
            = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    WritingPreferences night;
    night.nightMode = true;
    for (const bool markdown : {true, false}) {
        Paper paper(QStringLiteral("Dear Margaret"), night, markdown);
        const QPalette palette = paper.view()->palette();
        const double ink = luminance(palette.color(QPalette::Text));
        const double sheet = luminance(palette.color(QPalette::Base));
        // Contrast ratio between ink and paper: white at 1.0 on black at 0.0 gives 1.05 / 0.05 =
        // 21, and anything above 4.5 passes.
        EXPECT_GT((std::max(ink, sheet) + 0.05) / (std::min(ink, sheet) + 0.05), 4.5)
            << "markdown " << markdown;
    }
}

TEST(PaperEditor, a_paste_or_a_cut_on_the_writing_line_moves_the_paper_once)
{
    WritingPreferences preferences;
    preferences.paperStartPosition = PaperStartPosition::bottom;
    preferences.paperMotion = PaperMotion::sheet;
    Paper paper(lines(40), preferences);
    QTextCursor cursor = paper.view()->textCursor();
    // Puts the caret at the start of block 30, low enough that the paste reaches the writing line.
    cursor.setPosition(paper.view()->document()->findBlockByNumber(30).position());
    paper.view()->setTextCursor(cursor);
    paper.settle();
    // The clipboard holds twelve lines plus a trailing newline, so the paste adds whole lines.
    QApplication::clipboard()->setText(lines(12) + u'\n');
    int changes = 0;
    QObject::connect(paper.bar(), &QScrollBar::valueChanged, [&changes] { ++changes; });
    const auto strike = [&](int key) {
        changes = 0;
        QTest::keyClick(paper.view(), Qt::Key(key), Qt::ControlModifier);
        QCoreApplication::processEvents();
        paper.editor->coordinator()->flushUpdate();
        // Exactly one scroll change, with no intermediate steps, for the whole paste or cut.
        EXPECT_EQ(changes, 1);
        EXPECT_NEAR(paper.caret().bottom(), paper.viewportHeight() - 4, 1.0);
        // Nothing the held scroll drew is out of place (lines drawn from pictures blend a level
        // or two apart).
        paper.settle();
        const QImage partial = shown(paper.window.get());
        paper.view()->viewport()->repaint();
        EXPECT_LE(largestDifference(partial, shown(paper.window.get())), 4);
    };
    {
        SCOPED_TRACE("paste");
        strike(Qt::Key_V);
    }
    const int pasted = paper.view()->textCursor().position();
    // Selects exactly what was pasted: twelve lines plus one newline, ending at the caret.
    cursor.setPosition(pasted - int(lines(12).size()) - 1);
    cursor.setPosition(pasted, QTextCursor::KeepAnchor);
    paper.view()->setTextCursor(cursor);
    paper.settle();
    {
        SCOPED_TRACE("cut");
        strike(Qt::Key_X);
    }
    // Cutting what was pasted must leave the original forty lines unchanged.
    EXPECT_EQ(paper.view()->toPlainText(), lines(40));
}
