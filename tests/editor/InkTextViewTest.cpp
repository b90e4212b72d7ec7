/*
 * Tests drive an InkTextView made by makeView with synthetic key, input-method, mouse and mime
 * events, then check the text, the caret, the undo steps and what the view reports through its
 * hooks. A Recorder installs itself on the view's onStroke and onKeyEvent callbacks so a test can
 * compare the reported stroke kinds and key phases with an expected list. Other tests set styles
 * and paper elements on blocks, or install InkPaperLayers, and check hit testing, letter strikes
 * and where paper and cover are painted around the text.
 */
#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "InkPaperLayers.h"
#include "MarkdownTaskCheckboxTag.h"
#include "UndoStepNames.h"
#include "WendleLetterStrike.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using namespace EditorTest;

namespace {

// Collects what the view reports, in arrival order. Each list grows only while the view calls the
// hooks that attach installs.
struct Recorder {
    QList<StrokeKind> strokes;
    QList<InkKeyEvent> keys;

    // The lambdas capture this, so the Recorder must stay alive and unmoved while the view can
    // still fire them.
    void attach(InkTextView &view)
    {
        view.onStroke = [this](StrokeKind kind) { strokes.append(kind); };
        view.onKeyEvent = [this](const InkKeyEvent &event) { keys.append(event); };
    }
};

// Builds the key event by hand so a test can set autoRepeat and send a press or a release on its
// own. sendEvent delivers it synchronously, so the view has handled it before this returns.
void sendKey(QWidget *widget, QEvent::Type type, int key, const QString &text = {},
    Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
{
    QKeyEvent event(type, key, modifiers, text, autoRepeat);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// Eight key clicks give six strokes: the Backspace at the start and the Ctrl+Z report nothing, and
// Right and Shift+End both report navigation.
TEST(InkTextView, typing_reports_each_stroke_kind)
{
    auto view = makeView(QStringLiteral("ab"));
    Recorder recorder;
    recorder.attach(*view);
    view->setFocus();
    view->moveCursor(QTextCursor::Start);

    QTest::keyClick(view.get(), Qt::Key_Backspace); // nothing before the caret: no erase
    QTest::keyClick(view.get(), Qt::Key_X);
    QTest::keyClick(view.get(), Qt::Key_Space);
    // Return reports a carriage, and the Backspace after it erases the line break it just made.
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    QTest::keyClick(view.get(), Qt::Key_Right);
    // Extending the selection still counts as navigation, like a plain caret move.
    QTest::keyClick(view.get(), Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier); // undo is no stroke
    EXPECT_EQ(recorder.strokes,
        (QList<StrokeKind> {StrokeKind::key, StrokeKind::space, StrokeKind::carriage, StrokeKind::erase,
            StrokeKind::navigation, StrokeKind::navigation}));
}

// A line is filled with exactly as many letters as fit, and the next letter must report a carriage
// as well as a key, because the wrap moves it onto a new line.
TEST(InkTextView, a_word_that_wraps_onto_the_next_line_reports_a_carriage_too)
{
    // The 200 by 300 size keeps the line short, so only a few letters are needed to fill it.
    auto view = makeView(QString(), {200, 300});
    Recorder recorder;
    recorder.attach(*view);
    view->setFocus();
    const qreal width = view->inkLayout()->containerWidth();
    const qreal cell = QFontMetricsF(paperFont(), view->viewport()).horizontalAdvance(QStringLiteral("x"));
    // For example, a container width of 180 and a cell of 8 give fit = 22, so 22 letters fill the
    // line and the 23rd wraps.
    const int fit = int(width / cell);
    // A word one letter longer than the line: its last letter moves to the next line.
    for (int i = 0; i < fit; ++i)
        QTest::keyClick(view.get(), Qt::Key_A);
    // If the line wrapped early, a carriage would already appear here, so the test stops before
    // the next check gives a misleading result.
    ASSERT_EQ(recorder.strokes, QList<StrokeKind>(fit, StrokeKind::key));
    // Cleared so that only the strokes of the one extra letter are compared.
    recorder.strokes.clear();
    QTest::keyClick(view.get(), Qt::Key_A);
    EXPECT_EQ(recorder.strokes, (QList<StrokeKind> {StrokeKind::key, StrokeKind::carriage}));
}

// A paste reports no stroke. A composition reports nothing while it is only preedit, and its
// commit reports exactly one key stroke for the whole committed string.
TEST(InkTextView, pastes_are_no_keystrokes_but_committed_compositions_are)
{
    auto view = makeView();
    Recorder recorder;
    recorder.attach(*view);
    view->setFocus();
    QMimeData mime;
    mime.setText(QStringLiteral("hello world"));
    view->insertFromMimeData(&mime);
    EXPECT_TRUE(recorder.strokes.isEmpty());

    // The preedit text is shown while composing but never enters the document; the commit replaces
    // it, as the final toPlainText check shows.
    QInputMethodEvent preedit(QStringLiteral("konnichiha"), {});
    QCoreApplication::sendEvent(view.get(), &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u3053\u3093\u306b\u3061\u306f"));
    QCoreApplication::sendEvent(view.get(), &commit);
    EXPECT_EQ(recorder.strokes, QList<StrokeKind> {StrokeKind::key});
    EXPECT_EQ(view->toPlainText(), QStringLiteral("hello world\u3053\u3093\u306b\u3061\u306f"));
}

// What the input method asks for to place its candidate window.
QRectF imCursor(QWidget &view)
{
    // The caret rectangle the view reports for Qt::ImCursorRectangle.
    return view.inputMethodQuery(Qt::ImCursorRectangle).toRectF();
}

// The Cursor attribute moves the caret inside the preedit, and the reported rectangle must follow
// it one cell per letter from where the composition began.
TEST(InkTextView, the_input_method_is_told_where_the_caret_sits_inside_the_composition)
{
    auto view = makeView(QStringLiteral("ab"));
    view->setFocus();
    view->moveCursor(QTextCursor::End);
    const qreal cell = QFontMetricsF(paperFont(), view->viewport()).horizontalAdvance(QStringLiteral("x"));
    // The x at the end of "ab", before any preedit, is the origin for every expected position.
    const qreal start = imCursor(*view).x();
    // The input method moves its cursor within "kanji" and the candidate window follows it.
    for (const int inside : {0, 3, 5}) {
        QInputMethodEvent preedit(
            QStringLiteral("kanji"), {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, inside, 1)});
        QCoreApplication::sendEvent(view.get(), &preedit);
        const QRectF rect = imCursor(*view);
        // For inside = 3 the expected x is start + 3 * cell, three letters into "kanji", with half
        // a pixel of tolerance.
        EXPECT_NEAR(rect.x(), start + inside * cell, 0.5) << inside;
        EXPECT_GT(rect.height(), 0);
    }
    // Committed, the caret is after the text again.
    QInputMethodEvent commit;
    // The three committed letters leave the caret three cells after start, the same place as
    // inside = 3 during the preedit.
    commit.setCommitString(QStringLiteral("kan"));
    QCoreApplication::sendEvent(view.get(), &commit);
    EXPECT_NEAR(imCursor(*view).x(), start + 3 * cell, 0.5);
}

// A commit made of several code points is still one key stroke, not one per code point.
TEST(InkTextView, an_emoji_sequence_from_the_emoji_picker_is_one_keystroke)
{
    auto view = makeView();
    Recorder recorder;
    recorder.attach(*view);
    view->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"));
    QCoreApplication::sendEvent(view.get(), &commit);
    EXPECT_EQ(recorder.strokes, QList<StrokeKind> {StrokeKind::key});
}

// Only key downs and their matching key ups are forwarded for key sounds. The release flagged as
// auto-repeat is not forwarded, nor are the Ctrl+S press and release, so three events remain.
TEST(InkTextView, forwards_key_downs_and_their_key_ups_for_the_key_sounds)
{
    auto view = makeView();
    Recorder recorder;
    recorder.attach(*view);
    view->setFocus();
    sendKey(view.get(), QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"));
    // This release and the press after it are both flagged autoRepeat; neither is forwarded, but
    // the repeated press still types a letter.
    sendKey(view.get(), QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a"), {}, true);
    sendKey(view.get(), QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"), {}, true);
    sendKey(view.get(), QEvent::KeyRelease, Qt::Key_A, QStringLiteral("a"));
    // A Control chord types nothing and makes no sound event.
    sendKey(view.get(), QEvent::KeyPress, Qt::Key_S, QStringLiteral("s"), Qt::ControlModifier);
    sendKey(view.get(), QEvent::KeyRelease, Qt::Key_S, QStringLiteral("s"), Qt::ControlModifier);
    // Return is pressed and never released, so it stays held until the focus-out below.
    sendKey(view.get(), QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(recorder.keys,
        (QList<InkKeyEvent> {{InkKeyEvent::Phase::down, Qt::Key_A}, {InkKeyEvent::Phase::up, Qt::Key_A},
            {InkKeyEvent::Phase::down, Qt::Key_Return}}));
    // Return is the heavy key here and the letter is not.
    EXPECT_TRUE(recorder.keys.last().isHeavy());
    EXPECT_FALSE(recorder.keys.first().isHeavy());
    // The auto-repeated letter was typed twice, the command not at all.
    EXPECT_EQ(view->toPlainText(), QStringLiteral("aa\n"));

    // Losing focus forgets the held Return: its release makes no sound.
    EXPECT_EQ(view->heldSoundKeys(), QSet<int> {Qt::Key_Return});
    // The FocusOut event is sent straight to the view, so no other widget needs to take the focus.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(view.get(), &focusOut);
    EXPECT_TRUE(view->heldSoundKeys().isEmpty());
    // The Return released after the focus loss is no longer held, so the count stays at the three
    // events above.
    sendKey(view.get(), QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(recorder.keys.size(), 3);
}

// Typing joins one undo step until the caret moves, so Left then Right splits the run and the
// first undo removes only " again".
TEST(InkTextView, a_run_of_typing_is_one_undo_step_until_the_caret_moves)
{
    auto view = makeView();
    view->setFocus();
    QTest::keyClicks(view.get(), QStringLiteral("hello world"));
    QTest::keyClick(view.get(), Qt::Key_Left);
    QTest::keyClick(view.get(), Qt::Key_Right);
    QTest::keyClicks(view.get(), QStringLiteral(" again"));
    view->undoEdit();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("hello world"));
    view->undoEdit();
    EXPECT_EQ(view->toPlainText(), QString());

    // A paste between two runs of typing is a step of its own.
    QTest::keyClicks(view.get(), QStringLiteral("ab"));
    // A paste is its own undo step, so "ab", "PASTE" and "cd" are three steps that undo one at a
    // time.
    QMimeData mime;
    mime.setText(QStringLiteral("PASTE"));
    view->insertFromMimeData(&mime);
    QTest::keyClicks(view.get(), QStringLiteral("cd"));
    view->undoEdit();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("abPASTE"));
    view->undoEdit();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("ab"));
}

// The undo and redo key chords go through the same run grouping as undoEdit does.
TEST(InkTextView, the_platforms_undo_and_redo_keys_step_through_runs_of_typing)
{
    auto view = makeView();
    view->setFocus();
    QTest::keyClicks(view.get(), QStringLiteral("hello"));
    // Moving left ends the "hello" run, so "X" is a separate step that the first undo removes
    // alone.
    QTest::keyClick(view.get(), Qt::Key_Left);
    QTest::keyClicks(view.get(), QStringLiteral("X"));
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("hello"));
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->toPlainText(), QString());
    // Shift added to the undo chord redoes one step and brings back only "hello".
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("hello"));
}

// The checkbox is drawn from a replacement glyph at position 2, with the list marker and the
// closing bracket hidden. Clicking the drawn box rewrites the character at position 3 as one undo
// step named "Toggle Task" and leaves the caret where it was.
TEST(InkTextView, clicking_a_task_checkbox_toggles_it_as_one_undo_step)
{
    auto view = makeView(QStringLiteral("- [ ] task\nnext"));
    // The 3 and 1 in the tag match the position and length of the one character the toggle
    // rewrites.
    const MarkdownTaskCheckboxTag tag {3, 1, false};
    setStyle(*view, 0,
        {range(0, 2, InkAttribute::hiddenGlyph), range(2, 1, InkAttribute::replacementGlyph, 0x2610),
            range(3, 2, InkAttribute::hiddenGlyph),
            range(2, 3, InkAttribute::taskCheckbox, QVariant::fromValue(tag))});
    QTextCursor caret(view->document());
    // The caret is placed in "next", away from the box, so the test can show that the click does
    // not move it.
    caret.setPosition(13);
    view->setTextCursor(caret);
    const QRectF box = view->inkLayout()->caretRect(2);
    // caretRect(2) is the thin rectangle at the box's left edge; 3 pixels to the right of its
    // centre lands inside the drawn box.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center().toPoint() + QPoint(3, 0));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("- [x] task\nnext"));
    EXPECT_EQ(view->textCursor().position(), 13);
    // The toggle is named as an undo step and, once undone, as a redo step.
    EXPECT_EQ(view->undoStepNames()->undoName(), QStringLiteral("Toggle Task"));
    view->undoEdit();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("- [ ] task\nnext"));
    EXPECT_EQ(view->undoStepNames()->redoName(), QStringLiteral("Toggle Task"));

    // A click on the text beside it places the caret as usual.
    const QRectF text = view->inkLayout()->caretRect(8);
    // Position 8 lies inside "task", which is plain text and not inside the checkbox range 2 to 4,
    // so the click only moves the caret.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, text.center().toPoint());
    EXPECT_EQ(view->toPlainText(), QStringLiteral("- [ ] task\nnext"));
    EXPECT_EQ(view->textCursor().position(), 8);
}

// In markdown mode a copy offers only text/plain, and a paste ignores the HTML and inserts only
// the plain text.
TEST(InkTextView, markdown_mode_copies_and_pastes_plain_text_only)
{
    auto view = makeView(QStringLiteral("one\ntwo"));
    view->selectAll();
    // The caller owns the returned mime data, so it is held in a unique_ptr.
    std::unique_ptr<QMimeData> mime(view->createMimeDataFromSelection());
    EXPECT_EQ(mime->formats(), QStringList {QStringLiteral("text/plain")});
    EXPECT_EQ(mime->text(), QStringLiteral("one\ntwo"));

    QMimeData rich;
    rich.setHtml(QStringLiteral("<b>bold</b>"));
    rich.setText(QStringLiteral("bold"));
    view->moveCursor(QTextCursor::End);
    // The mime data carries both HTML and text; only "bold" must land after "two".
    view->insertFromMimeData(&rich);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("one\ntwobold"));
    EXPECT_FALSE(view->document()->lastBlock().begin().fragment().charFormat().fontWeight() > QFont::Normal);
}

// Image data is offered to the host through canDropImages and onDropImages and never reaches the
// text.
TEST(InkTextView, pictures_go_to_the_host_instead_of_the_text)
{
    auto view = makeView(QStringLiteral("text"));
    int taken = 0;
    // canInsertFromMimeData answers through this hook, so image-only data is accepted even though
    // it has no text.
    view->canDropImages = [](const QMimeData *mime) { return mime->hasImage(); };
    // The bool argument is not used here. Returning true tells the view the host took the data.
    view->onDropImages = [&](const QMimeData *mime, bool) {
        if (!mime->hasImage())
            return false;
        ++taken;
        return true;
    };
    QMimeData picture;
    picture.setImageData(QImage(4, 4, QImage::Format_ARGB32));
    EXPECT_TRUE(view->canInsertFromMimeData(&picture));
    // The picture is counted once by the host and the text stays "text".
    view->insertFromMimeData(&picture);
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("text"));
}

// Hit tests map document positions to paper elements. A click on a picture puts the caret into its
// source, while a click on a table row goes to onTableClick and leaves the caret alone.
TEST(InkTextView, clicks_on_paper_elements_go_to_the_table_or_into_the_picture_source)
{
    auto view = makeView(QStringLiteral("![p](x.png)\n| a | b |\nend"));
    // The last two numbers match each line's start and length, 0 and 11 for the picture and 12 and
    // 9 for the row.
    auto image = InkPaperElementPointer(new FixedElement(InkPaperElement::Kind::image, {120, 60}, 0, 11));
    auto row = InkPaperElementPointer(new FixedElement(InkPaperElement::Kind::row, {300, 40}, 12, 9));
    // Positions in setStyle are relative to the block: everything after the first character of
    // each line is hidden, and the element sits at the block's first position.
    setStyle(*view, 0, {range(1, 10, InkAttribute::hiddenGlyph), elementRange(0, image)});
    setStyle(*view, 1, {range(1, 8, InkAttribute::hiddenGlyph), elementRange(0, row)});
    QList<PaperHit> tableClicks;
    // Returning true claims the click, so the view does not also place the caret.
    view->onTableClick = [&](const PaperHit &hit, const QPointF &) {
        tableClicks.append(hit);
        return true;
    };

    const std::optional<PaperHit> picture = view->inkLayout()->paperElementAt(0);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->element, image);
    EXPECT_EQ(view->inkLayout()->paperElementAt(12)->element, row);
    // Position 5 is hidden picture source with no element of its own, so no hit is found.
    EXPECT_FALSE(view->inkLayout()->paperElementAt(5).has_value());

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, picture->frame.center().toPoint());
    // A click on the picture puts the caret at 1, just after its first source character.
    EXPECT_EQ(view->textCursor().position(), 1);
    EXPECT_TRUE(tableClicks.isEmpty());

    const QRectF rowFrame = view->inkLayout()->paperElementAt(12)->frame;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowFrame.center().toPoint());
    ASSERT_EQ(tableClicks.size(), 1);
    EXPECT_EQ(tableClicks.first().element, row);
    // The caret is still at 1 from the picture click.
    EXPECT_EQ(view->textCursor().position(), 1); // the table took the click
}

// A letter strike starts only for a letter typed and shown on the paper. A space, a paste, a
// character inside hidden syntax and any key in letter mode start none.
TEST(InkTextView, strikes_typed_letters_but_not_spaces_pastes_or_hidden_syntax)
{
    // With the caret at the end of "**b**", the first typed letter lands outside the hidden
    // asterisks.
    auto view = makeView(QStringLiteral("**b**"));
    WendleLetterStrike *strike = view->letterStrike();
    view->setFocus();
    view->moveCursor(QTextCursor::End);
    // Strikes only expire, so a count that does not grow means no new strike.
    const auto strikes = [&](const std::function<void()> &action) {
        const int before = strike->liveStrikeCount();
        action();
        // Lets any strike queued by the event start before counting.
        QCoreApplication::processEvents();
        return strike->liveStrikeCount() - before;
    };
    EXPECT_EQ(strikes([&] { QTest::keyClick(view.get(), Qt::Key_A); }), 1);
    EXPECT_LE(strikes([&] { QTest::keyClick(view.get(), Qt::Key_Space); }), 0);
    EXPECT_LE(strikes([&] {
        QMimeData mime;
        mime.setText(QStringLiteral("z"));
        view->insertFromMimeData(&mime);
    }),
        0);

    // A character the paper hides strikes nothing, even right after it was typed.
    setStyle(*view, 0, {range(0, 2, InkAttribute::hiddenGlyph), range(3, 2, InkAttribute::hiddenGlyph)});
    // The caret at 1 sits between the two hidden opening asterisks, so the typed asterisk lands in
    // the hidden run.
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(1);
    view->setTextCursor(cursor);
    EXPECT_LE(strikes([&] { QTest::keyClick(view.get(), Qt::Key_Asterisk); }), 0);
    EXPECT_EQ(view->toPlainText().left(3), QStringLiteral("***"));

    // Letter mode strikes nothing.
    view->setUsesMarkdownSource(false);
    // Letter mode is set by turning markdown source off.
    EXPECT_LE(strikes([&] { QTest::keyClick(view.get(), Qt::Key_B); }), 0);
}

// The view must not paint the paper under the part of the viewport that an opaque layer covers.
// The cover itself is still painted over the text, and the paper under the text is painted
// everywhere else.
TEST(InkTextView, paper_layers_are_not_drawn_under_what_covers_them)
{
    // Layers that cover a block of the viewport with something opaque, and note where the paper
    // under the text is drawn.
    struct Layers : InkPaperLayers {
        // The same rectangle is reported as fixed and as opaque, so the view may skip the paper
        // under it.
        QRect cover {100, 60, 200, 40};
        QRegion under;
        QRegion over;
        void paintUnder(QPainter &painter, const QRect &exposed, const QPointF &) override
        {
            // Records the region actually painted: the clip if one is set, otherwise the exposed
            // rectangle.
            under += painter.hasClipping() ? painter.clipRegion() : QRegion(exposed);
        }
        void paintOver(QPainter &painter, const QRect &exposed, const QPointF &) override
        {
            over += painter.hasClipping() ? painter.clipRegion() : QRegion(exposed);
        }
        QRegion fixedRegion() const override { return cover; }
        QRegion opaqueRegion() const override { return cover; }
    };
    auto view = makeView(QStringLiteral("Some text on the paper"));
    Layers layers;
    view->setPaperLayers(&layers);
    view->show();
    // Painting before the window is exposed would record nothing useful.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Cleared so that only the explicit repaint below is measured.
    layers.under = {};
    layers.over = {};
    view->viewport()->repaint();
    EXPECT_FALSE(layers.under.isEmpty());
    EXPECT_FALSE(layers.under.intersects(layers.cover));
    // What covers it is still drawn, and all the rest of the paper.
    EXPECT_TRUE(layers.over.contains(layers.cover));
    // Since under misses the cover, this means under is exactly the viewport minus the cover.
    EXPECT_EQ(layers.under + layers.cover, QRegion(view->viewport()->rect()));
    // layers is destroyed before view, so it is detached while the view still exists.
    view->setPaperLayers(nullptr);
}

// Each case pastes lines and compares the result with the same text typed in place. It also checks
// the caret, the absence of a selection, that the block below keeps its user data where expected,
// and that the drawing matches a fresh layout of the same text.
TEST(InkTextView, pasted_lines_read_as_typed_there_and_leave_the_paragraph_below_its_own_block)
{
    struct Case {
        const char *what;
        QString text;
        int from; // caret, or selection start
        int to;
        QString pasted;
        bool keepsBlockBelow;
    };
    const QString text = QStringLiteral("First paragraph\n\nSecond paragraph\n\nThird");
    // "First paragraph" has 15 characters and is followed by two line breaks, so second is 17;
    // second - 1 = 16 is the blank line and second + 3 = 20 lies inside "Second".
    const int second = int(text.indexOf(u'S'));
    // The last case adds a trailing line break, so its caret at size + 1 = 41 is in the empty last
    // block.
    const QList<Case> cases {
        {"a paragraph at a paragraph's start", text, second, second, QStringLiteral("Pasted\n\n"), true},
        {"one line at a paragraph's start", text, second, second, QStringLiteral("Pasted\n"), true},
        {"lines at a blank line's start", text, second - 1, second - 1, QStringLiteral("a\nb\n"), true},
        {"lines ending in CR LF", text, second, second, QStringLiteral("a\r\nb\r\n"), true},
        {"lines at the document's start", text, 0, 0, QStringLiteral("Pasted\n\n"), false},
        {"lines in a line's middle", text, second + 3, second + 3, QStringLiteral("Pasted\n"), false},
        {"text without a line break", text, second, second, QStringLiteral("Pasted "), false},
        {"lines over a selection", text, second, second + 6, QStringLiteral("Pasted\n"), false},
        {"lines after a line break at the end", text + u'\n', int(text.size()) + 1, int(text.size()) + 1,
            QStringLiteral("Pasted\n"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // What a paste typed in place would give.
        QTextDocument expected;
        // A plain QTextDocument with the pasted text typed in serves as the reference for text and
        // caret.
        expected.setPlainText(c.text);
        QTextCursor typed(&expected);
        typed.setPosition(c.from);
        typed.setPosition(c.to, QTextCursor::KeepAnchor);
        typed.insertText(c.pasted);

        auto view = makeView(c.text, {420, 300});
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(c.from);
        cursor.setPosition(c.to, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
        // The block holding the selection's end before the paste; its user data pointer shows
        // afterwards whether that block survived or was recreated.
        const QTextBlock below = view->document()->findBlock(c.to);
        const QTextBlockUserData *belowData = below.userData();
        ASSERT_TRUE(belowData) << "laid out when shown";
        QMimeData mime;
        mime.setText(c.pasted);
        // insertFromMimeData is the same path a paste takes.
        view->insertFromMimeData(&mime);

        EXPECT_EQ(view->toPlainText(), expected.toPlainText());
        EXPECT_EQ(view->textCursor().position(), typed.position());
        EXPECT_FALSE(view->textCursor().hasSelection());
        if (c.keepsBlockBelow) {
            // The caret ends at the start of the old block's text, so its block must still carry
            // the same user data object.
            EXPECT_EQ(view->textCursor().block().userData(), belowData);
        }

        // Drawn as the same text laid out afresh, from pictures too.
        auto fresh = makeView(expected.toPlainText(), {420, 300});
        // The reference is drawn directly, without line pictures, so any difference in the pasted
        // view comes from its own relaid or cached lines.
        fresh->inkLayout()->setLinePicturesEnabled(false);
        // Draws the layout onto an opaque canvas with a fixed text colour, so both views are
        // rendered under identical conditions.
        const auto render = [](InkTextView &on) {
            QImage canvas(420, 300, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(QColor(238, 236, 217));
            QPainter painter(&canvas);
            // Inside the canvas, as on the paper: glyphs at negative x rasterise a little differently.
            painter.translate(20, 0);
            // The clip is the whole canvas, so every line is drawn.
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(canvas.rect());
            context.palette.setColor(QPalette::Text, QColor(30, 28, 24, 230));
            on.inkLayout()->draw(&painter, context);
            return canvas;
        };
        const QImage reference = render(*fresh);
        // Three paints check that later paints, which may reuse what earlier ones made, still
        // match the reference.
        for (int paint = 0; paint < 3; ++paint) {
            const QImage drawn = render(*view);
            // The largest difference in any one colour channel over the whole image; the alpha
            // channel is ignored.
            int largest = 0;
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QRgb p = drawn.pixel(x, y);
                    const QRgb q = reference.pixel(x, y);
                    largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))});
                }
            }
            // A picture is inked on transparency, which rounds a little differently.
            EXPECT_LE(largest, 4) << "paint " << paint;
        }

        // The paste is one undo step, so one undo restores the original text.
        view->undo();
        EXPECT_EQ(view->toPlainText(), c.text);
    }
}

// A partial repaint made of two rectangles must paint new paper and then text in the lines
// rectangle, and only the cover in the band. Everything outside the painted region must stay as it
// was.
TEST(InkTextView, a_partial_repaint_lays_the_paper_under_the_text_and_the_cover_over_it)
{
    // Paper of one colour under the text, and a cover of another over it in a band of the
    // viewport; both in viewport coordinates on a scrolled page.
    struct Layers : InkPaperLayers {
        // Different colours before and after the repaint show which pixels were painted again.
        QColor paper = Qt::yellow;
        QColor cover = Qt::blue;
        // The band is in viewport coordinates and lies below the lines rectangle, at y 300 to 339.
        QRect band {40, 300, 300, 40};
        void paintUnder(QPainter &painter, const QRect &exposed, const QPointF &) override
        {
            painter.fillRect(exposed, paper);
        }
        void paintOver(QPainter &painter, const QRect &exposed, const QPointF &) override
        {
            painter.fillRect(band & exposed, cover);
        }
        QRegion fixedRegion() const override { return band; }
    };
    // Eighty lines make the page long enough to scroll.
    QString text;
    for (int i = 0; i < 80; ++i)
        text += QStringLiteral("Line %1 of a page long enough to scroll, with ink on it\n").arg(i);
    auto view = makeView(text);
    Layers layers;
    view->setPaperLayers(&layers);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Scrolling checks that the layers work in viewport coordinates and not document coordinates.
    view->verticalScrollBar()->setValue(500);
    view->viewport()->repaint();
    QWidget *viewport = view->viewport();
    // Grabs the window from the screen and crops it to the viewport's place inside the window.
    // Converting to RGB32 makes pixels comparable with exact colour values.
    const auto shown = [&] {
        return QGuiApplication::primaryScreen()
            ->grabWindow(view->winId())
            .toImage()
            .copy(QRect(viewport->mapTo(view.get(), QPoint(0, 0)), viewport->size()))
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage before = shown();

    // Two rectangles of a paint: lines of text, and the band over other lines.
    layers.paper = Qt::green;
    // Only the colours change here; the next repaint shows where each layer drew.
    layers.cover = Qt::red;
    const QRect lines(0, 100, viewport->width(), 60);
    // The repaint region is the union of the two rectangles, so one paint covers both.
    viewport->repaint(QRegion(lines) + layers.band);
    const QImage after = shown();
    ASSERT_EQ(after.size(), before.size());
    // Green pixels are fresh paper, yellow would be paper not painted again, and any other colour
    // is taken as ink.
    int paper = 0;
    int ink = 0;
    int oldPaper = 0;
    for (int y = lines.top(); y <= lines.bottom(); ++y)
        for (int x = lines.left(); x <= lines.right(); ++x) {
            const QRgb pixel = after.pixel(x, y);
            // Exact rgb comparison works because the grabbed image was converted to RGB32.
            if (pixel == QColor(Qt::green).rgb())
                ++paper;
            else if (pixel == QColor(Qt::yellow).rgb())
                ++oldPaper;
            else
                ++ink;
        }
    EXPECT_EQ(oldPaper, 0) << "the paper is not drawn again all over the paint";
    EXPECT_GT(paper, 0);
    EXPECT_GT(ink, 0) << "the text is not drawn over the paper";
    // Every pixel of the band must be pure red, so the cover was drawn after the text.
    for (int y = layers.band.top(); y <= layers.band.bottom(); ++y)
        for (int x = layers.band.left(); x <= layers.band.right(); ++x)
            ASSERT_EQ(after.pixel(x, y), QColor(Qt::red).rgb()) << "the cover is not over the text at " << x
                                                                << "," << y;
    // Beyond the paint nothing changed.
    const QRect between(0, 200, viewport->width(), 60);
    for (int y = between.top(); y <= between.bottom(); ++y)
        for (int x = between.left(); x <= between.right(); ++x)
            ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
    // layers is destroyed before view, so it is detached first.
    view->setPaperLayers(nullptr);
}
