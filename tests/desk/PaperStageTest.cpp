/*
 * Drives a shown PaperStage window and, further down, the stage's drawing pieces on offscreen
 * images, checking both behaviour and pixels. A Stage fixture builds a PaperEditor from text,
 * preferences and a Markdown flag, and wraps it in a PaperStage. It records every stroke sound and
 * posted notification, and passes each notification back to the editor as a host would. Tests
 * press keys and click with QTest, let the event loop run, and then read the stage's state:
 * placeholder, striking, head and rail positions, control row and night mode. Repaint tests
 * collect painted regions with PaintRecorder, or compare a screen grab against a fresh render with
 * largestDifference. The NightLighting, PaperStageLayers and LitPaperSurface tests paint into
 * plain QImages and need no window.
 */
#include "PaperStage.h"

#include <gtest/gtest.h>

#include "DeskControlRow.h"
#include "DeskHoverLabel.h"
#include "DeskPalette.h"
#include "InkKeyEvent.h"
#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "LampAppearance.h"
#include "LampBeamProfile.h"
#include "LampFootprint.h"
#include "LitPaperSurface.h"
#include "NightInkContrast.h"
#include "NightLighting.h"
#include "PaperEditor.h"
#include "PaperEditorCoordinator.h"
#include "PaperStageLayout.h"
#include "PaperSurface.h"
#include "QuietButton.h"
#include "RailView.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <memory>
#include <tuple>

namespace {

// Test fixture: one editor on a fresh page inside a shown stage, with hooks that record the
// stage's sounds and notifications instead of reaching a host.
struct Stage {
    // With no arguments this is an empty Markdown page with default preferences, which is what the
    // placeholder test relies on.
    explicit Stage(const QString &text = {}, WritingPreferences preferences = {}, bool markdown = true)
    {
        PaperEditorContent content;
        // Each stage gets its own page ID, so a posted toggle can be matched against this editor's
        // content and no other.
        content.pageID = QUuid::createUuid();
        content.text = text;
        content.preferences = preferences;
        content.usesMarkdownSource = markdown;
        // The stage is built around this editor; tests reach the text view through
        // editor->textView().
        editor = new PaperEditor(content);
        stage = std::make_unique<PaperStage>(editor);
        // Motion is reduced from the start so positions land at once; the travel test sets it per
        // case to see the animated path.
        stage->setReduceMotion(true);
        // Replaces the sound output with a recorder, so a test can count strokes and check the
        // kind, volume and sound set passed for each.
        stage->strokeSound = [this](StrokeKind kind, double volume, TypewriterSound set) {
            sounds.append({kind, volume, set});
        };
        // Each notification is logged and then handed to the editor. This forwarding is what lets
        // a formatting click actually change the text that the tests read back.
        stage->postNotification
            = [this](const QString &name, const QVariant &object, const QVariantMap &info) {
                  posted.append({name, object, info});
                  editor->handleNotification(name, object, info);
              };
        // The layout numbers the tests check are taken from this 900 by 640 stage: row margins,
        // the rail's clamp and the capsule's place. The desk-scene test resizes it.
        stage->resize(900, 640);
        stage->show();
        // Screen grabs and paint regions mean nothing until the window is really exposed, so the
        // fixture waits for that before settling.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(stage.get()));
        settle();
    }
    // A 30 ms wait lets queued calls, short timers and pending repaints run before a test reads
    // state or pixels.
    void settle() { QTest::qWait(30); }
    InkTextView *view() const { return editor->textView(); }
    // Focuses the view and clicks each character as a Latin-1 key, so a space arrives as a space
    // key; it is meant only for plain ASCII text.
    void type(const QString &text)
    {
        view()->setFocus();
        for (const QChar c : text)
            QTest::keyClick(view(), c.toLatin1());
        settle();
    }

    // The arguments of one postNotification call, kept in the order they were posted.
    struct Post {
        QString name;
        QVariant object;
        QVariantMap info;
    };
    // The arguments of one strokeSound call.
    struct Sound {
        StrokeKind kind;
        double volume;
        TypewriterSound set;
    };
    PaperEditor *editor;
    std::unique_ptr<PaperStage> stage;
    QList<Post> posted;
    QList<Sound> sounds;
};

// Smooth paper for the letter-mode tests; the Markdown flag is chosen separately, in each Stage's
// third argument.
WritingPreferences letterPreferences()
{
    WritingPreferences preferences;
    preferences.paperTexture = PaperTexture::smooth;
    return preferences;
}

// Collects what the viewport paints.
class PaintRecorder : public QObject {
public:
    // The recorder has no parent and lives on the test's stack. When it is destroyed, Qt drops the
    // filter from the widget.
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    QRegion painted;
    // Adds up every paint region the widget receives. It returns false, so the paint itself still
    // happens and the window looks as it would without the recorder.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// What the window shows of the viewport, and what a full repaint of it draws.
QImage shownViewport(Stage &s)
{
    // Grabs from the screen, which shows what earlier partial repaints left there, stale pixels
    // included. It crops to the viewport by mapping the viewport's origin into window coordinates.
    // RGB32 keeps alpha out of the comparison.
    QWidget *viewport = s.view()->viewport();
    return QGuiApplication::primaryScreen()
        ->grabWindow(s.stage->window()->winId())
        .toImage()
        .copy(QRect(viewport->mapTo(viewport->window(), QPoint(0, 0)), viewport->size()))
        .convertToFormat(QImage::Format_RGB32);
}

// QWidget::grab renders the viewport from scratch, so any difference from shownViewport points to
// pixels a partial repaint failed to refresh.
QImage fullyRepainted(Stage &s)
{
    return s.view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The largest channel difference over the first `rows` rows, outside `skipped`.
int largestDifference(const QImage &a, const QImage &b, int rows, const QRect &skipped = {})
{
    // Scans a's width over the first rows lines and assumes b is at least that large; callers
    // assert equal sizes first. Example: (10,20,30) against (12,15,30) gives 5, the green
    // difference.
    int largest = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < a.width(); ++x) {
            // The default empty rectangle contains no point, so with no skipped area every pixel
            // is compared.
            if (skipped.contains(x, y))
                continue;
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

TEST(PaperStageTest, PlaceholderShowsOnlyOnAnEmptyPage)
{
    Stage empty;
    EXPECT_TRUE(empty.stage->placeholderShown());
    // The placeholder's rectangle, in the viewport coordinates the grabs below use.
    const QRectF where = empty.stage->layers().placeholderRect();
    EXPECT_GT(where.width(), 40);
    // It starts where the caret waits for the first letter.
    EXPECT_NEAR(where.left(), empty.stage->caret().x, 0.5);
    // Taken before typing, so the pixels under the placeholder can be compared once it should be
    // gone.
    const QImage before = empty.view()->viewport()->grab().toImage();
    empty.type(QStringLiteral("a"));
    EXPECT_FALSE(empty.stage->placeholderShown());
    // The placeholder's pixels are gone with it: beyond the typed letter the line is bare paper.
    const QImage after = empty.view()->viewport()->grab().toImage();
    // Counts changed pixels only in the right half of the placeholder's rectangle. The typed
    // letter sits at its left edge, so changes there come from the placeholder leaving, not from
    // the new ink.
    int changed = 0;
    for (int y = int(where.top()); y < int(where.bottom()); ++y) {
        for (int x = int(where.center().x()); x < int(where.right()); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    }
    EXPECT_GT(changed, 40);

    // Text on the page from the start means the placeholder never shows.
    Stage written(QStringLiteral("Some words."));
    EXPECT_FALSE(written.stage->placeholderShown());
}

TEST(PaperStageTest, FormattingButtonsPostTheToggleForTheirPageAsOneUndoStep)
{
    Stage s(QStringLiteral("one word"));
    const QList<QuietButton *> buttons = s.stage->formattingButtons();
    // A Markdown page has exactly four formatting buttons while focus mode is off and no menu
    // actions are set.
    ASSERT_EQ(buttons.size(), 4);
    QStringList symbols;
    for (QuietButton *button : buttons)
        symbols << button->symbol();
    EXPECT_EQ(
        symbols, QStringList({"bold", "italic", "strikethrough", "chevron.left.forwardslash.chevron.right"}));
    // They sit under the editor, so they never cover the paper the viewport scrolls.
    EXPECT_GE(buttons.first()->geometry().top(), s.editor->geometry().bottom());

    // Selects positions 4 to 8 of "one word", which is the second word, so bold wraps exactly it.
    QTextCursor cursor = s.view()->textCursor();
    cursor.setPosition(4);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    s.view()->setTextCursor(cursor);
    QTest::mouseClick(buttons.first(), Qt::LeftButton);
    s.settle();
    // One click posts exactly one notification.
    ASSERT_EQ(s.posted.size(), 1);
    EXPECT_EQ(s.posted[0].name, PaperEditor::toggleEmphasisNotification);
    // The emphasis travels as its raw value in the notification's object.
    EXPECT_EQ(s.posted[0].object.toLongLong(), TextEmphasis::bold.rawValue);
    // In Markdown mode the toggle names its page through the pageID key in the info map.
    EXPECT_EQ(s.posted[0].info.value(QStringLiteral("pageID")).toUuid(), s.editor->content().pageID);
    EXPECT_EQ(s.editor->text(), QStringLiteral("one **word**"));
    // A single undo restores the text from before the click, so the two inserted marker pairs form
    // one undo step.
    s.view()->undoEdit();
    EXPECT_EQ(s.editor->text(), QStringLiteral("one word"));
}

TEST(PaperStageTest, FocusModeShowsNoFormattingButtons)
{
    Stage s(QStringLiteral("text"));
    // Focus mode takes the buttons away, and turning it off brings back all four.
    s.stage->setFocusMode(true);
    EXPECT_TRUE(s.stage->formattingButtons().isEmpty());
    s.stage->setFocusMode(false);
    EXPECT_EQ(s.stage->formattingButtons().size(), 4);
    bool opened = false;
    // Only the second menu action is given, and it adds one button at the end of the row; clicking
    // that button runs the action.
    s.stage->setMenuActions(nullptr, [&opened] { opened = true; });
    ASSERT_EQ(s.stage->formattingButtons().size(), 5);
    EXPECT_EQ(s.stage->formattingButtons().last()->symbol(), QStringLiteral("tablecells"));
    QTest::mouseClick(s.stage->formattingButtons().last(), Qt::LeftButton);
    EXPECT_TRUE(opened);
}

TEST(PaperStageTest, LetterModeShowsNoMarkdownFormattingButtons)
{
    // The third Stage argument false makes this a letter page rather than Markdown source.
    Stage letter(QStringLiteral("Dear Ann,"), {}, false);
    EXPECT_TRUE(letter.stage->formattingButtons().isEmpty());
    // Even with both menu actions set, a letter page shows no formatting buttons.
    letter.stage->setMenuActions([] {}, [] {});
    EXPECT_TRUE(letter.stage->formattingButtons().isEmpty());
}

TEST(PaperStageTest, FastTypingKeepsTheMachineStrikingUntilAfterTheLastKey)
{
    Stage s(QStringLiteral("Dear Ann,"), letterPreferences(), false);
    s.view()->moveCursor(QTextCursor::End);
    s.view()->setFocus();
    // The key below must be the first stroke, so the machine must not already be striking.
    ASSERT_FALSE(s.stage->striking());
    QElapsedTimer clock;
    // The clock starts right after the first key, so every elapsed time below is measured from
    // that strike.
    QTest::keyClick(s.view(), 'a');
    clock.start();
    EXPECT_TRUE(s.stage->striking());
    QTest::qWait(40);
    // The second key comes about 40 ms later, inside the first key's striking time.
    QTest::keyClick(s.view(), 'b');
    // Time of the second key, measured from the first.
    const qint64 second = clock.elapsed();
    EXPECT_TRUE(s.stage->striking());
    // The stroke sequence counts strikes, so two keys give 2.
    EXPECT_EQ(s.stage->strokeSequence(), 2);
    // Past the first key's 65 ms the second keeps it striking.
    while (clock.elapsed() < 75)
        QTest::qWait(2);
    // Sampled once past 75 ms, when the first strike alone would have ended.
    const bool stillStriking = s.stage->striking();
    // The check only means something if the sample fell inside the second key's 65 ms. On a loaded
    // machine the wait can overshoot, so the test skips rather than fail.
    if (clock.elapsed() - second >= 60)
        GTEST_SKIP() << "the machine was too busy to sample between the two strikes' ends";
    EXPECT_TRUE(stillStriking);
    // It stops 65 ms after the last key, not before.
    while (s.stage->striking() && clock.elapsed() < 2000)
        QTest::qWait(1);
    EXPECT_FALSE(s.stage->striking());
    EXPECT_GE(clock.elapsed() - second, 65);
}

TEST(PaperStageTest, ArrowKeysAndMarkdownModeNeverStrike)
{
    Stage letter(QStringLiteral("Dear Ann,"), letterPreferences(), false);
    letter.view()->setFocus();
    // No arrow key may start a strike in letter mode, and each key is checked right after it is
    // pressed.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(letter.view(), key);
        EXPECT_FALSE(letter.stage->striking()) << key;
    }
    // Sequence 0 shows the arrows did not count as strikes at all.
    EXPECT_EQ(letter.stage->strokeSequence(), 0);

    Stage markdown(QStringLiteral("# Notes"));
    markdown.view()->moveCursor(QTextCursor::End);
    markdown.view()->setFocus();
    // In a Markdown page a printable key neither strikes nor adds to the stroke sequence.
    QTest::keyClick(markdown.view(), 'a');
    EXPECT_FALSE(markdown.stage->striking());
    EXPECT_EQ(markdown.stage->strokeSequence(), 0);
}

TEST(PaperStageTest, StrokesSoundHereOnlyWhenTheHostTakesNoKeyEvents)
{
    WritingPreferences preferences = letterPreferences();
    // A volume and sound set other than the defaults, so the test can see they are passed through
    // unchanged.
    preferences.soundVolume = 0.4;
    preferences.typewriterSound = TypewriterSound::soft;
    // Sounds are expected in both modes, even though only letter mode strikes.
    for (const bool markdown : {false, true}) {
        Stage s(QStringLiteral("Dear Ann,"), preferences, markdown);
        s.view()->moveCursor(QTextCursor::End);
        // "a " gives a key stroke and a space stroke, and the Left arrow adds a navigation stroke:
        // three sounds in that order.
        s.type(QStringLiteral("a "));
        QTest::keyClick(s.view(), Qt::Key_Left);
        ASSERT_EQ(s.sounds.size(), 3) << markdown;
        EXPECT_EQ(s.sounds[0].kind, StrokeKind::key);
        EXPECT_EQ(s.sounds[1].kind, StrokeKind::space);
        EXPECT_EQ(s.sounds[2].kind, StrokeKind::navigation);
        EXPECT_EQ(s.sounds[0].volume, 0.4);
        EXPECT_EQ(s.sounds[0].set, TypewriterSound::soft);

        // A host that takes the key events plays them itself: one sound per key, not two.
        QList<InkKeyEvent> events;
        // Once a key-event handler is set, the stage hands the key events to it and plays no sound
        // itself. One letter reaches the handler as a press and a release.
        s.stage->onKeyEvent = [&events](const InkKeyEvent &event) { events.append(event); };
        s.type(QStringLiteral("b"));
        EXPECT_EQ(s.sounds.size(), 3);
        EXPECT_EQ(events.size(), 2); // down and up
        // Clearing the handler brings local sounds back for the mute check.
        s.stage->onKeyEvent = nullptr;

        // Muted from the row's switch.
        s.stage->toggleSound();
        s.type(QStringLiteral("c"));
        EXPECT_EQ(s.sounds.size(), 3);
    }
}

TEST(PaperStageTest, InLetterModeTheMachineTravelsToTheCaretAsThePaperMoves)
{
    // One way the paper can move. travels says whether the head should animate toward the caret or
    // jump straight to it.
    struct Case {
        const char *what;
        bool markdown;
        PaperMotion motion;
        bool reduceMotion;
        bool travels;
    };
    const Case cases[] = {
        {"sheet", false, PaperMotion::sheet, false, true},
        {"roll", false, PaperMotion::roll, false, true},
        {"reduce motion", false, PaperMotion::sheet, true, false},
        {"Markdown", true, PaperMotion::sheet, false, false},
    };
    for (const Case &c : cases) {
        WritingPreferences preferences = letterPreferences();
        preferences.paperMotion = c.motion;
        Stage s(QStringLiteral("Dear Ann, the lamps are lit"), preferences, c.markdown);
        // The fixture turned reduced motion on, so each case sets its own value here.
        s.stage->setReduceMotion(c.reduceMotion);
        s.view()->moveCursor(QTextCursor::End);
        // One earlier letter, then a 400 ms wait, so whatever motion it started has ended before
        // the measured key.
        s.type(QStringLiteral("x"));
        QTest::qWait(400);
        // Where the head rests before the measured key.
        const double before = s.stage->headX();
        s.view()->setFocus();
        QTest::keyClick(s.view(), 'w');
        // The caret's report comes on the next pass of the event loop.
        QTest::qWait(1);
        // The head's destination, worked out as the stage works it out: the capsule position for
        // the caret's new x in this viewport's width.
        const double target = PaperStageLayout::capsuleX(s.stage->caret().x, s.view()->viewport()->width());
        // Asks for a move of more than 4 pixels, so a head partway along can be told apart from
        // one at either end.
        ASSERT_GT(target, before + 4) << c.what;
        // A travelling head is reported as moving and is found between its start and the target.
        // Any other head is already at the target.
        if (c.travels) {
            EXPECT_TRUE(s.stage->caretMoving()) << c.what;
            EXPECT_LT(s.stage->headX(), target) << c.what;
            EXPECT_GE(s.stage->headX(), before) << c.what;
        } else {
            EXPECT_FALSE(s.stage->caretMoving()) << c.what;
            EXPECT_EQ(s.stage->headX(), target) << c.what;
        }
        // Every motion ends on the caret.
        QTest::qWait(500);
        EXPECT_FALSE(s.stage->caretMoving()) << c.what;
        EXPECT_EQ(s.stage->headX(), target) << c.what;
        EXPECT_EQ(s.stage->layers().state().headX, target) << c.what;
    }
}

TEST(PaperStageTest, ControlRowLiesUnderTheEditorAndHoldsTheActionsItHas)
{
    // The row's place is checked with the paper started at the top and at the bottom, and it must
    // be the same in both.
    for (const PaperStartPosition start : {PaperStartPosition::top, PaperStartPosition::bottom}) {
        WritingPreferences preferences = letterPreferences();
        preferences.paperStartPosition = start;
        Stage s(QStringLiteral("Dear Ann,"), preferences, false);
        // The row exists only once controls are asked for.
        EXPECT_EQ(s.stage->controlRow(), nullptr);
        s.stage->setShowsControls(true);
        s.stage->setPageDate(QDate(2026, 3, 9));
        DeskControlRow *row = s.stage->controlRow();
        ASSERT_NE(row, nullptr);
        QStringList names;
        for (const QuietButton *button : row->buttons())
            names << button->accessibleName();
        // Without row actions the row holds six buttons, named in this order by their accessible
        // names.
        EXPECT_EQ(names,
            QStringList({"Bold", "Italic", "Underline", "Mute sounds", "Enter Focus Mode", "Night writing"}));
        // Two row actions add two buttons after the first six.
        s.stage->setRowActions([] {}, [] {});
        names.clear();
        for (const QuietButton *button : row->buttons())
            names << button->accessibleName();
        EXPECT_EQ(names.mid(6), QStringList({"Export text", "Make it yours"}));
        EXPECT_EQ(row->button("Make it yours")->symbol(), QStringLiteral("slider.horizontal.3"));
        // The page date set above shows in the row's text.
        EXPECT_TRUE(row->dateText().contains(QStringLiteral("2026")));

        // On the strip of paper under the editor, 30 points in from the paper's sides and 18 up
        // from its bottom, the buttons 4 points apart.
        const QRect geometry = row->geometry();
        EXPECT_GE(geometry.top(), s.editor->geometry().bottom());
        // QRect's bottom and right are inclusive, so bottom()+1 is the row's lower edge. That edge
        // is 18 points above the stage's bottom.
        EXPECT_EQ(geometry.bottom() + 1, s.stage->height() - 18);
        EXPECT_EQ(geometry.left(), int(s.stage->paperRect().left()) + 30);
        EXPECT_EQ(
            geometry.right() + 1, int(s.stage->paperRect().left()) + int(s.stage->paperRect().width()) - 30);
        const QList<QuietButton *> buttons = row->buttons();
        // The gap between the first two buttons: the second's left minus the first's inclusive
        // right, minus one. It must be 4.
        EXPECT_EQ(buttons[1]->x() - buttons[0]->geometry().right() - 1, 4);
        // The capsule rides clear of it.
        EXPECT_LE(s.stage->layers().capsuleRect().bottom() + s.editor->y(), geometry.top());
    }
}

TEST(PaperStageTest, HoverLabelsNameTheStateTheButtonsWouldChangeTo)
{
    Stage s(QStringLiteral("Dear Ann,"), letterPreferences(), false);
    s.stage->setShowsControls(true);
    QList<WritingPreferences> stored;
    // Collects each preferences change the buttons cause, in order.
    s.stage->onPreferencesChange = [&stored](const WritingPreferences &p) { stored.append(p); };
    QList<bool> focus;
    // Focus mode is reported through its own callback and never through preferences.
    s.stage->onFocusModeChange = [&focus](bool on) { focus.append(on); };
    DeskControlRow *row = s.stage->controlRow();
    struct Case {
        const char *before;
        const char *after;
    };
    // Each label before and after one click. The shortcut part stays the same and only the action
    // name flips.
    const Case cases[] = {
        {"Mute sounds \u00b7 Ctrl+Shift+M", "Turn sounds on \u00b7 Ctrl+Shift+M"},
        {"Enter Focus Mode \u00b7 Ctrl+Shift+F", "Exit Focus Mode \u00b7 Ctrl+Shift+F"},
        {"Night writing \u00b7 Ctrl+Shift+L", "Day writing \u00b7 Ctrl+Shift+L"},
    };
    for (const Case &c : cases) {
        const QString before = QString::fromUtf8(c.before);
        // The button's name is the label's text before its separator, used to look the button up
        // in the row.
        const QString name = before.left(before.indexOf(QStringLiteral(" \u00b7")));
        QuietButton *button = row->button(name);
        ASSERT_NE(button, nullptr) << c.before;
        EXPECT_EQ(button->label(), before);
        QTest::mouseClick(button, Qt::LeftButton);
        // The same button, now naming the way back.
        EXPECT_EQ(button->label(), QString::fromUtf8(c.after));
    }
    // Two preference changes, in case order: sound off from the first button, then night on from
    // the third. The focus button adds nothing here.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_FALSE(stored[0].soundEnabled);
    EXPECT_TRUE(stored[1].nightMode);
    EXPECT_EQ(focus, QList<bool>({true}));
    EXPECT_TRUE(s.stage->focusMode());

    // A label on show follows its button's state.
    DeskHoverLabel *label = s.stage->findChild<DeskHoverLabel *>();
    ASSERT_NE(label, nullptr);
    QuietButton *night = nullptr;
    // The night button is found by its flipped label, which confirms the label state carried over.
    for (QuietButton *button : row->buttons())
        if (button->label().startsWith(QStringLiteral("Day writing")))
            night = button;
    ASSERT_NE(night, nullptr);
    // Hovering the button and waiting 20 ms shows the label with that button's text.
    QTest::mouseMove(night, night->rect().center());
    QTest::qWait(20);
    ASSERT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), night->label());
    // Above the button, never over the editor.
    EXPECT_LT(label->geometry().bottom(), night->mapTo(s.stage.get(), QPoint()).y());
    EXPECT_GE(label->geometry().top(), s.editor->geometry().bottom());
    // Night is toggled through the capsule, not the button, and the label already on show updates
    // to the button's new state.
    s.stage->clickCapsule();
    EXPECT_EQ(label->text(), QStringLiteral("Night writing \u00b7 Ctrl+Shift+L"));
}

TEST(PaperStageTest, InFocusModeTheRowIsNearlyInvisibleUntilThePointerIsOverIt)
{
    Stage s(QStringLiteral("Dear Ann,"), letterPreferences(), false);
    s.stage->setShowsControls(true);
    s.stage->setPageDate(QDate(2026, 3, 9));
    DeskControlRow *row = s.stage->controlRow();
    const QRect where = row->geometry();
    // How far the row's drawing departs from the bare paper under it.
    const auto departure = [&s, where](const QImage &bare) {
        return largestDifference(
            s.stage->grab(where).toImage().convertToFormat(QImage::Format_RGB32), bare, bare.height());
    };
    // Hiding the row for one grab gives the paper it sits on.
    row->hide();
    const QImage bare = s.stage->grab(where).toImage().convertToFormat(QImage::Format_RGB32);
    row->show();
    // The pointer is moved over the text, away from the row, so it is not hovered.
    QTest::mouseMove(s.view()->viewport(), QPoint(50, 50));
    QTest::qWait(20);
    EXPECT_EQ(row->opacity(), 1);
    // A difference of more than 100 levels shows the row is drawn at full strength.
    EXPECT_GT(departure(bare), 100);

    s.stage->setFocusMode(true);
    // Focus mode sets the row straight to its focus opacity.
    EXPECT_EQ(row->opacity(), DeskControlRow::focusOpacity);
    // A trace: 6 % of ink on paper is a dozen levels at most.
    const int faded = departure(bare);
    EXPECT_GT(faded, 0);
    EXPECT_LE(faded, 12);

    QuietButton *button = row->buttons().first();
    // Hovering any part of the row, here its first button, brings it back to full opacity.
    QTest::mouseMove(button, button->rect().center());
    QTest::qWait(20);
    EXPECT_TRUE(row->hovered());
    EXPECT_EQ(row->opacity(), 1);
    EXPECT_GT(departure(bare), 100);
    // Moving the pointer away fades it to the trace again.
    QTest::mouseMove(s.view()->viewport(), QPoint(50, 50));
    QTest::qWait(20);
    EXPECT_FALSE(row->hovered());
    EXPECT_LE(departure(bare), 12);
}

TEST(PaperStageTest, LetterEmphasisButtonsPostTheToggleWithoutAPage)
{
    Stage s(QStringLiteral("Dear Ann,"), letterPreferences(), false);
    s.stage->setShowsControls(true);
    QTextCursor cursor = s.view()->textCursor();
    // Selects positions 5 to 8, the three letters after the greeting's first word and its space.
    cursor.setPosition(5);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    s.view()->setTextCursor(cursor);
    const TextEmphasis emphases[] = {TextEmphasis::bold, TextEmphasis::italic, TextEmphasis::underline};
    const QList<QuietButton *> buttons = s.stage->controlRow()->buttons();
    // Bold, italic and underline are the row's first three buttons, in that order.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(buttons[i], Qt::LeftButton);
        ASSERT_EQ(s.posted.size(), i + 1);
        EXPECT_EQ(s.posted[i].name, PaperEditor::toggleEmphasisNotification);
        EXPECT_EQ(s.posted[i].object.toLongLong(), emphases[i].rawValue);
        // A letter toggle carries no page, so its info map is empty.
        EXPECT_TRUE(s.posted[i].info.isEmpty());
    }
    // The letter took them: "Ann" carries all three, and the buttons light up for it.
    s.settle();
    bool found = false;
    // Searches the letter's format runs for one covering exactly the selected three characters.
    for (const TextFormatRun &run : s.editor->formatting()) {
        if (run.location == 5 && run.length == 3) {
            found = true;
            EXPECT_EQ(run.emphasis,
                (TextEmphasis {TextEmphasis::bold, TextEmphasis::italic, TextEmphasis::underline}));
        }
    }
    EXPECT_TRUE(found);
    // With the selection still in place, each of the three buttons shows as active.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(buttons[i]->isActive()) << i;
}

TEST(PaperStageTest, CapsuleClickedTwiceReturnsNightModeToItsValue)
{
    Stage s(QStringLiteral("a line"));
    QList<bool> stored;
    // Keeps only the night flag of each stored change, so both clicks are checked in order.
    s.stage->onPreferencesChange = [&stored](const WritingPreferences &p) { stored.append(p.nightMode); };
    // The capsule's centre in viewport coordinates, where the clicks are sent.
    const QPoint capsule = s.stage->layers().capsuleRect().center().toPoint();
    // Over the capsule the layers give a tooltip.
    EXPECT_FALSE(s.stage->layers().toolTip(capsule).isEmpty());
    QTest::mouseClick(s.view()->viewport(), Qt::LeftButton, {}, capsule);
    EXPECT_TRUE(s.stage->preferences().nightMode);
    // Clicking the capsule leaves keyboard focus with the text view.
    EXPECT_TRUE(s.view()->hasFocus());
    QTest::mouseClick(s.view()->viewport(), Qt::LeftButton, {}, capsule);
    EXPECT_FALSE(s.stage->preferences().nightMode);
    EXPECT_EQ(stored, QList<bool>({true, false}));
    // The click went to the capsule, not to the text: the caret stayed at the end.
    EXPECT_EQ(s.view()->textCursor().position(), 6);
}

TEST(PaperStageTest, MachineFollowsTheCaretAlongTheWritingLine)
{
    Stage s(QStringLiteral("Typing on the line"));
    // The stage's caret after the constructor has settled.
    const CaretPosition caret = s.stage->caret();
    const double width = s.view()->viewport()->width();
    // With motion reduced the head already sits where the layout places it for this caret.
    EXPECT_EQ(s.stage->headX(), PaperStageLayout::capsuleX(caret.x, width));
    // The rail is 42 below the caret's bottom, but never above 150 and never lower than 108 from
    // the stage's bottom. Example: on this 640-high stage, a caret bottom of 60 gives 102, which
    // is raised to 150; a limit of 532 applies at the other end.
    EXPECT_EQ(s.stage->railY(), std::min(std::max(caret.bottom + 42, 150.0), s.stage->height() - 108.0));
    const double before = s.stage->headX();
    s.type(QStringLiteral("abc"));
    // Three letters move the caret right, and the head follows.
    EXPECT_GT(s.stage->headX(), before);
}

TEST(PaperStageTest, TheMachineNeverCoversTheLineBeingTyped)
{
    // A fresh page, and one long enough that the paper has fed to its lowest writing line.
    QString longPage;
    // Sixty lines, each followed by a blank line, which is enough that the paper has fed down to
    // its lowest writing line.
    for (int i = 0; i < 60; ++i)
        longPage += QStringLiteral("Line %1 of a page long enough to feed the paper.\n\n").arg(i);
    for (const QString &text : {QStringLiteral("Typing on the line"), longPage}) {
        Stage s(text);
        // The caret goes to the end so the typing happens on the page's last line.
        QTextCursor end = s.view()->textCursor();
        end.movePosition(QTextCursor::End);
        s.view()->setTextCursor(end);
        s.type(QStringLiteral("abc"));
        const CaretPosition caret = s.stage->caret();
        const QRectF capsule = s.stage->layers().capsuleRect();
        // The capsule's top may touch the caret line's bottom but may not rise above it.
        EXPECT_GE(capsule.top(), caret.bottom)
            << "caret line " << caret.top << "-" << caret.bottom << ", capsule from " << capsule.top();
        // And it stays clear of the formatting buttons under it.
        for (const QuietButton *button : s.stage->formattingButtons())
            EXPECT_LE(capsule.bottom(), button->geometry().top());
    }
}

TEST(PaperStageTest, KeystrokeRepaintsOnlyTheCapsuleBandsAndTheChangedLine)
{
    Stage s(QStringLiteral("A first paragraph to type after.\n\nAnd the line being typed"));
    // One letter first, with 100 ms after it, so the effects of the first keystroke are over
    // before recording starts.
    s.type(QStringLiteral("x"));
    QTest::qWait(100);
    // The capsule's band before the recorded key, which must be repainted to clear it.
    const QRect oldCapsule = s.stage->layers().capsuleBand().toAlignedRect();
    const double railY = s.stage->railY();
    // Recording starts only now, so only the paints from the next key are counted.
    PaintRecorder recorder(s.view()->viewport());
    s.type(QStringLiteral("y"));
    QTest::qWait(50);
    ASSERT_FALSE(recorder.painted.isEmpty());
    // The rail must not move for this check, since a moved rail would rightly repaint its own
    // band.
    ASSERT_EQ(s.stage->railY(), railY);
    // The capsule must move, or the two bands would be the same region.
    ASSERT_NE(s.stage->layers().capsuleBand().toAlignedRect(), oldCapsule);
    const CaretPosition caret = s.stage->caret();
    // The changed line with the room the layout keeps around it for ink that reaches past it.
    const QRect line(
        0, int(caret.top) - 20, s.view()->viewport()->width(), int(caret.bottom - caret.top) + 40);
    // The rail stayed where it was: its band across the paper is not drawn again.
    const QRegion allowed = QRegion(oldCapsule) + s.stage->layers().capsuleBand().toAlignedRect() + line;
    const QRegion beyond = recorder.painted - allowed;
    EXPECT_TRUE(beyond.isEmpty()) << "painted beyond the bands: " << beyond.boundingRect().x() << ","
                                  << beyond.boundingRect().y() << " " << beyond.boundingRect().width() << "x"
                                  << beyond.boundingRect().height() << " caret " << caret.top << "-"
                                  << caret.bottom;
    // Far less than the whole viewport.
    qint64 area = 0;
    // A QRegion's rectangles do not overlap, so their areas add up to the painted area.
    for (const QRect &r : recorder.painted)
        area += qint64(r.width()) * r.height();
    // The painted area must stay under a third of the viewport.
    EXPECT_LT(area, qint64(s.view()->viewport()->width()) * s.view()->viewport()->height() / 3);
}

TEST(PaperStageTest, ByNightAKeystrokeRepaintsOnlyTheCapsuleBandsAndTheChangedLine)
{
    // The lamp's pool, most of the paper around the line, is left as drawn by the key itself:
    // it follows the head afterwards, between keys.
    WritingPreferences night;
    night.nightMode = true;
    Stage s(QStringLiteral("A first paragraph to type after.\n\nAnd the line being typed"), night);
    s.view()->moveCursor(QTextCursor::End);
    s.type(QStringLiteral("x"));
    QTest::qWait(100);
    const double railY = s.stage->railY();
    PaintRecorder recorder(s.view()->viewport());
    // Enough letters that a pool moving with the head in any steps would move.
    for (const char letter : QByteArrayLiteral("abcdefghijkl")) {
        const QRect oldCapsule = s.stage->layers().capsuleBand().toAlignedRect();
        // The recorded region is cleared before each key, so each key is judged only by its own
        // paints.
        recorder.painted = {};
        QTest::keyClick(s.view(), letter);
        // Delivers the queued calls first, then flushes the coordinator's pending update, then the
        // update requests. This way only the key's own repaint has happened before the check, and
        // no later lamp step has.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        s.editor->coordinator()->flushUpdate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        ASSERT_EQ(s.stage->railY(), railY);
        const CaretPosition caret = s.stage->caret();
        const QRect line(
            0, int(caret.top) - 20, s.view()->viewport()->width(), int(caret.bottom - caret.top) + 40);
        const QRegion allowed = QRegion(oldCapsule) + s.stage->layers().capsuleBand().toAlignedRect() + line;
        const QRegion beyond = recorder.painted - allowed;
        EXPECT_TRUE(beyond.isEmpty())
            << "typing '" << letter << "' painted beyond the bands: " << beyond.boundingRect().width() << "x"
            << beyond.boundingRect().height();
        // Let the pool glide between keys, as it does while the writer types.
        QTest::qWait(20);
    }
    // Once the writer stops the pool stands over the head, every step of its way drawn.
    QElapsedTimer clock;
    clock.start();
    // Waits until the pool's x matches the head's, for up to 10 s, polling every 20 ms.
    while (s.stage->layers().lampX() != s.stage->headX() && clock.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_EQ(s.stage->layers().lampX(), s.stage->headX());
    const CaretPosition caret = s.stage->caret();
    // The letters just typed are inked afresh in a full repaint.
    const QRect typed(
        0, int(caret.top) - 20, s.view()->viewport()->width(), int(caret.bottom - caret.top) + 40);
    const QImage shown = shownViewport(s);
    // Line pictures are turned off before the reference render. The typed line is skipped in the
    // comparison anyway.
    s.view()->inkLayout()->setLinePicturesEnabled(false);
    const QImage full = fullyRepainted(s);
    ASSERT_EQ(shown.size(), full.size());
    // Everywhere outside the typed band, the screen may differ from a full repaint by at most 4
    // levels.
    EXPECT_LE(largestDifference(shown, full, full.height(), typed), 4);
}

TEST(PaperStageTest, TheRailFollowsTheCaretToAnotherLineWithoutLeavingItselfBehind)
{
    // A short page: the writing line, and the rail under it, go with the caret from line to line.
    Stage s(QStringLiteral("A first line\n\nA second line"));
    s.view()->moveCursor(QTextCursor::End);
    s.type(QStringLiteral("x"));
    // Long enough for the letter's strike to settle.
    QTest::qWait(600);
    const double railY = s.stage->railY();
    // Two Up presses go from the last line, past the blank line, to the first paragraph.
    QTest::keyClick(s.view(), Qt::Key_Up);
    QTest::keyClick(s.view(), Qt::Key_Up);
    QTest::qWait(100);
    // The rail has gone up with the caret.
    ASSERT_LT(s.stage->railY(), railY);
    const QImage shown = shownViewport(s);
    const QImage full = fullyRepainted(s);
    ASSERT_EQ(shown.size(), full.size());
    // The caret blinks on its own time.
    const CaretPosition caret = s.stage->caret();
    // A 7-pixel-wide box around the caret, 3 pixels past its top and bottom, left out because the
    // blink may differ between the two images.
    const QRect blinking(int(caret.x) - 3, int(caret.top) - 3, 7, int(caret.bottom - caret.top) + 6);
    EXPECT_LE(largestDifference(shown, full, full.height(), blinking), 4);
}

TEST(PaperStageTest, TheCapsuleRidingBelowTheEditorLeavesNothingOfItselfBehind)
{
    // A page long enough that the rail runs on the strip of paper under the editor, where the
    // stage draws the machine itself; by day and by night.
    QString longPage;
    for (int i = 0; i < 60; ++i)
        longPage += QStringLiteral("Line %1 of a page long enough to feed the paper.\n\n").arg(i);
    // The strip check runs by day and by night.
    for (const bool night : {false, true}) {
        WritingPreferences preferences;
        preferences.nightMode = night;
        Stage s(longPage, preferences);
        s.view()->moveCursor(QTextCursor::End);
        s.type(QStringLiteral("ab"));
        // The viewport's rectangle in stage coordinates, which gives where the editor's drawing
        // ends on the stage.
        const QRectF viewport(s.view()->viewport()->mapTo(s.stage.get(), QPoint(0, 0)), s.view()->viewport()->size());
        // The capsule reaches below the viewport, onto the strip the stage draws itself; if it
        // does not, the check below would test nothing.
        ASSERT_GT(s.stage->layers().capsuleRect().bottom(), viewport.height()) << "the capsule is not on the strip";
        // More letters move the capsule along the strip, which is where it could leave old pixels
        // behind.
        s.type(QStringLiteral("cdefgh"));
        // Long enough for the strike and the lamp's glide to settle.
        QTest::qWait(700);
        // The strip runs from just under the viewport to the stage's bottom, across the paper's
        // width.
        const QRect strip = QRectF(s.stage->paperRect().left(), viewport.bottom() + 1, s.stage->paperRect().width(),
            s.stage->height() - viewport.bottom() - 1)
                                .toRect();
        // The stage's own window is grabbed from the screen and cropped to the strip, in the same
        // coordinates as the fresh render below.
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(s.stage->winId())
                                 .toImage()
                                 .copy(strip)
                                 .convertToFormat(QImage::Format_RGB32);
        // A fresh render of the same strip, for comparison.
        const QImage full = s.stage->grab(strip).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), full.size());
        EXPECT_LE(largestDifference(shown, full, full.height()), 4) << "night " << night;
    }
}

TEST(PaperStageTest, TheRailRepaintsOnlyTheRowsItDrawsWhenItMoves)
{
    Stage s(QStringLiteral("A short line"));
    // The region the machine paints over, in viewport coordinates.
    const QRegion machine = s.stage->layers().machineRegion();
    // The band the rail spans at its current height, across the viewport's width.
    const QRectF band = PaperStageLayout::railBand(s.stage->railY(), s.view()->viewport()->width());
    // Across the middle of the paper, away from the capsule and the end caps: the bar and its
    // shadow, not the bare paper around them.
    const int column = int(band.width()) - 120;
    // The column must miss the capsule, or the capsule's rows would be counted too.
    ASSERT_FALSE(s.stage->layers().capsuleBand().contains(QPointF(column, s.stage->railY())));
    int rows = 0;
    // Counts the rows within 40 pixels above and below the band that the machine region holds in
    // that column.
    for (int y = int(band.top()) - 40; y < int(band.bottom()) + 40; ++y)
        rows += machine.contains(QPoint(column, y));
    // At least the bar's height, and no more than half the bar plus its shadow, with 3 rows to
    // spare.
    EXPECT_GE(rows, int(RailView::barHeight));
    EXPECT_LE(rows, int(RailView::barHeight / 2 + RailView::shadowDepth) + 3);
}

TEST(PaperStageLayersTest, WhatTheMachineCoversOpaquelyItDrawsOpaque)
{
    // The paper and its text are left undrawn under the opaque region: any pixel of it the rail
    // or the capsule let through would show whatever was there before.
    for (const MechanismStyle style :
        {MechanismStyle::classic, MechanismStyle::walnut, MechanismStyle::champagne})
        for (const bool night : {false, true})
            for (const bool striking : {false, true}) {
                // Layers built straight from a state, with no widget.
                PaperStageLayers layers;
                PaperStageLayers::State state;
                state.preferences.mechanismStyle = style;
                state.preferences.nightMode = night;
                // A full night blend, so night runs at its complete look and not partway through a
                // fade.
                state.nightBlend = night ? 1 : 0;
                state.paper = QSizeF(600, 400);
                // Fractional head and rail positions, so the opaque region has to be rounded where
                // it meets pixel edges.
                state.headX = 200.5;
                state.railY = 300.4;
                state.striking = striking;
                layers.setState(state);
                // Starts fully transparent, so a pixel the machine does not fully cover keeps an
                // alpha below 255.
                QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                layers.paintMachine(painter, image.rect());
                painter.end();
                const QRegion opaque = layers.opaqueRegion();
                // The capsule's centre and a point on the rail must be in the opaque region;
                // otherwise the region could be nearly empty and the loop would prove little.
                ASSERT_TRUE(opaque.contains(layers.capsuleRect().center().toPoint()));
                ASSERT_TRUE(opaque.contains(QPoint(400, 300)));
                int seen = 0;
                for (const QRect &rect : opaque)
                    for (int y = rect.top(); y <= rect.bottom(); ++y)
                        for (int x = rect.left(); x <= rect.right(); ++x) {
                            ++seen;
                            // Every pixel the region claims as opaque must have been drawn with
                            // full alpha.
                            ASSERT_EQ(qAlpha(image.pixel(x, y)), 255)
                                << int(style) << " night " << night << " striking " << striking << " at " << x
                                << "," << y;
                        }
                // More than 2000 pixels checked, which shows the region covers a real area.
                EXPECT_GT(seen, 2000);
            }
}

TEST(PaperStageTest, ByNightTheDarkOutsideTheLampPoolsIsNeitherRepaintedNorLeftStale)
{
    WritingPreferences night;
    night.nightMode = true;
    QString text;
    // Thirty lines, enough that a new line makes the paper feed.
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("Line %1 of the paper that feeds as the writer types.\n\n").arg(i);
    Stage s(text + QStringLiteral("And the line"), night);
    s.view()->moveCursor(QTextCursor::End);
    s.type(QStringLiteral("x"));
    QTest::qWait(100);
    // The lamp pool's region after the first letter, before the recorded typing.
    const QRegion lampBefore = s.stage->layers().lampRegion();
    ASSERT_FALSE(lampBefore.isEmpty());
    const QRegion oldMachine = s.stage->layers().machineRegion();
    PaintRecorder recorder(s.view()->viewport());
    // Enough letters that the pool steps along the line.
    s.type(QStringLiteral(" being typed on"));
    QTest::qWait(50);
    // The pool must have moved, or the old and new pool regions would be the same.
    ASSERT_NE(s.stage->layers().lampRegion(), lampBefore);
    const CaretPosition caret = s.stage->caret();
    const QRect line(
        0, int(caret.top) - 20, s.view()->viewport()->width(), int(caret.bottom - caret.top) + 40);
    // Allowed: the old and new machine, the old and new pool, and the changed line. The dark
    // outside these must not be repainted.
    const QRegion allowed
        = oldMachine + s.stage->layers().machineRegion() + lampBefore + s.stage->layers().lampRegion() + line;
    EXPECT_TRUE((recorder.painted - allowed).isEmpty());

    // A new line feeds the paper: the dark scrolls with it and only the pool is drawn again,
    // leaving the window as a full repaint would.
    QTest::keyClick(s.view(), Qt::Key_Return);
    s.type(QStringLiteral("more"));
    QTest::qWait(100);
    // The letters just typed are inked afresh in a full repaint; compare the paper above them.
    const int typed = int(s.stage->caret().top) - 2 * int(caret.bottom - caret.top) - 20;
    const QImage shown = shownViewport(s);
    s.view()->inkLayout()->setLinePicturesEnabled(false);
    const QImage full = fullyRepainted(s);
    ASSERT_EQ(shown.size(), full.size());
    // The compared rows must cover more than half of the viewport.
    ASSERT_GT(typed, full.height() / 2);
    EXPECT_LE(largestDifference(shown, full, typed), 4);
}

TEST(PaperStageTest, ARollCurlsAtTheTopAndACurvedOneShowsTheDeskAboveItsEdge)
{
    const QString text = QStringLiteral("A line on the paper");
    WritingPreferences sheet;
    sheet.paperTexture = PaperTexture::smooth;
    WritingPreferences roll = sheet;
    roll.paperMotion = PaperMotion::roll;
    roll.curvedPaper = false;
    WritingPreferences curved = roll;
    curved.curvedPaper = true;

    // Builds a stage with the given preferences and returns its full repaint; the stage is
    // destroyed when the lambda returns.
    const auto shown = [&text](const WritingPreferences &preferences) {
        Stage s(text, preferences);
        return fullyRepainted(s);
    };
    const QImage flat = shown(sheet);
    const QImage rolled = shown(roll);
    const QImage bowed = shown(curved);
    // The middle column, away from the corners where a curved roll shows the desk.
    const int middle = flat.width() / 2;
    // The flat sheet is one colour from its top down; the roll darkens toward the fold.
    EXPECT_EQ(flat.pixel(middle, 1), flat.pixel(middle, 40));
    // Near the top of the roll the gray level is more than 6 below the level at row 300, and below
    // the flat sheet's level at the same row.
    EXPECT_LT(qGray(rolled.pixel(middle, 12)) + 6, qGray(rolled.pixel(middle, 300)));
    EXPECT_LT(qGray(rolled.pixel(middle, 12)), qGray(flat.pixel(middle, 12)));
    // Only the curved roll shows the desk above the corners of its edge.
    const QColor desk(QRgb(DeskPalette::background));
    // The curved roll's top corner shows the desk's background colour, while the flat roll's
    // corner and the curved roll's middle do not.
    EXPECT_EQ(QColor(bowed.pixel(1, 1)), desk);
    EXPECT_NE(QColor(rolled.pixel(1, 1)), desk);
    EXPECT_NE(QColor(bowed.pixel(middle, 1)), desk);
}

TEST(NightLightingTest, CutsOnePoolOutOfTheDarkWhereverTheHeadGoes)
{
    // One NightLighting is reused for every head position, so it can be seen building its image
    // only once.
    NightLighting lighting;
    for (const double headX : {300.0, 348.0, 492.0}) {
        QImage dark(900, 700, QImage::Format_ARGB32_Premultiplied);
        dark.fill(Qt::transparent);
        QPainter painter(&dark);
        // The head is at y 600 and the intensity is 0.82 each time; only x changes.
        lighting.paint(painter, dark.rect(), headX, 600, 0.82);
        painter.end();
        // Dark far from the lamp, clear just above the typing head.
        EXPECT_EQ(qAlpha(dark.pixel(5, 695)), NightLighting::darkAlpha);
        EXPECT_EQ(qAlpha(dark.pixel(5, 20)), NightLighting::darkAlpha);
        // The pool's edge meets the dark around it without a seam.
        EXPECT_NEAR(qAlpha(dark.pixel(int(headX) + 358, 400)), NightLighting::darkAlpha, 1);
        // 52 pixels above the head line, the dark is mostly cleared, with an alpha under 60.
        EXPECT_LT(qAlpha(dark.pixel(int(headX), 600 - 22 - 30)), 60);
    }
    // Three head positions led to only one build, so moving the head reuses the built pool.
    EXPECT_EQ(lighting.builds(), 1);
    // A dimmer lamp clears less of the dark.
    const QImage bright = NightLighting::pool(1);
    const QImage dim = NightLighting::pool(0.25);
    // A point on the beam's centre line, 30 pixels above its source.
    const QPoint source(LampBeamProfile::width / 2, LampBeamProfile::sourceY - 30);
    // At that point, a pool at 0.25 intensity keeps at least 40 more alpha than one at full
    // intensity.
    EXPECT_GT(qAlpha(dim.pixel(source)), qAlpha(bright.pixel(source)) + 40);
}

TEST(NightLightingTest, BeyondWhereTheLampReachesThePoolIsTheEvenDark)
{
    // The paper beyond the lit region is carried as drawn when it feeds: a pixel of the pool
    // there that is not the even dark would be left behind on the moving paper.
    const QImage &mask = LampFootprint::mask();
    // Three intensities, each drawn without a wash and with the wash for night preferences at that
    // intensity.
    for (const double intensity : {0.25, 0.82, 1.0}) {
        WritingPreferences preferences;
        preferences.nightMode = true;
        preferences.lampIntensity = intensity;
        for (const QImage *wash : {static_cast<const QImage *>(nullptr), &LitPaperSurface::wash(preferences)}) {
            NightLighting lighting;
            // The region the lighting reports as lit, in the pool's own coordinates.
            const QRegion lit = lighting.litRegion(intensity, wash);
            // The footprint rectangle for a head at 400, 500, which becomes the size of the drawn
            // image.
            const QRect pool = LampFootprint::rect(400, 500).toRect();
            QImage drawn(pool.size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            QPainter painter(&drawn);
            // Shifts drawing so the pool's top-left lands at the image origin, which lines the
            // image's pixels up with the lit region's coordinates.
            painter.translate(-pool.topLeft());
            lighting.paint(painter, pool, 400, 500, intensity, wash);
            painter.end();
            qint64 litPixels = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    const bool inside = lit.contains(QPoint(x, y));
                    litPixels += inside;
                    if (!inside) {
                        // Outside the lit region every pixel must be exactly black at the dark's
                        // alpha, in premultiplied form, so paper carried as drawn stays correct.
                        ASSERT_EQ(drawn.pixel(x, y), qRgba(0, 0, 0, NightLighting::darkAlpha))
                            << intensity << " wash " << bool(wash) << " at " << x << "," << y;
                    }
                    // Wherever the lamp's light shows at all, the region holds it.
                    if (qAlpha(mask.pixel(x, y)) >= 8) {
                        ASSERT_TRUE(inside) << intensity << " at " << x << "," << y;
                    }
                }
            // The cone's faint outskirts are left to the dark.
            EXPECT_LT(litPixels, qint64(pool.width()) * pool.height() * 9 / 10);
        }
    }
}

TEST(LitPaperSurfaceTest, NightInkUnderTheLampStaysReadable)
{
    // The lamp lights the ink as it lights the paper around it: the ink and the bare paper are
    // compared under the same light, as the stage shows them.
    for (const PaperKind kind : {PaperKind::ivory, PaperKind::cream, PaperKind::white}) {
        for (const double warmth : {0.0, 0.65, 1.0}) {
            WritingPreferences preferences;
            preferences.nightMode = true;
            preferences.paper = kind;
            preferences.paperTexture = PaperTexture::smooth;
            preferences.lampWarmth = warmth;
            preferences.lampIntensity = 1;
            // The weakest ink the preferences allow, which is the hardest case for contrast.
            preferences.inkStrength = WritingPreferences::inkStrengthRange.minimum;
            const QColor ink = editorInk(preferences);

            QImage paper(800, 600, QImage::Format_RGB32);
            QPainter painter(&paper);
            // Night paper over the full image.
            PaperSurface::paint(painter, QRectF(0, 0, 800, 600), QPointF(), 800, preferences, true);
            painter.end();
            QImage inked = paper.copy();
            painter.begin(&inked);
            // The ink is filled over the whole image, so each inked pixel pairs with the paper
            // pixel at the same place.
            painter.fillRect(inked.rect(), ink);
            painter.end();
            NightLighting lighting;
            // The same light, with wash, is laid over both images, so ink and paper are compared
            // under identical lighting.
            for (QImage *image : {&paper, &inked}) {
                painter.begin(image);
                lighting.paint(painter, image->rect(), 400, 500, 1, &LitPaperSurface::wash(preferences));
                painter.end();
            }
            // Where the wash lifts the paper most, the ink stands out least.
            QPoint brightest;
            // Scans every second pixel for the paper's brightest point, starting from the origin.
            for (int y = 0; y < paper.height(); y += 2)
                for (int x = 0; x < paper.width(); x += 2) {
                    if (luminance(paper.pixelColor(x, y)) > luminance(paper.pixelColor(brightest)))
                        brightest = QPoint(x, y);
                }
            const QColor lit = paper.pixelColor(brightest);
            // Requires a contrast of at least 4.5 between the lit ink and the lit paper at that
            // point, the usual minimum for body text.
            EXPECT_GE(inkContrast(inked.pixelColor(brightest), lit), 4.5)
                << int(kind) << " " << warmth << " ink " << ink.name(QColor::HexArgb).toStdString() << " lit "
                << inked.pixelColor(brightest).name().toStdString() << " paper " << lit.name().toStdString();
            // The lamp does light the paper.
            EXPECT_GT(luminance(brightestPixel(paper)), luminance(PaperSurface::color(kind, true)));
        }
    }
}

TEST(NightLightingTest, TheWashLaidWithTheDarkLightsAsTheTwoDrawnInTurn)
{
    // One image blended once must leave what the wash and then the dark leave, also where the
    // wash is asked for after another light or paper.
    NightLighting merged;
    // Each case has a different paper, warmth and intensity.
    for (const auto &[kind, warmth, intensity] : {std::tuple {PaperKind::ivory, 0.5, 0.82},
             std::tuple {PaperKind::cream, 1.0, 1.0}, std::tuple {PaperKind::white, 0.0, 0.4}}) {
        WritingPreferences preferences;
        preferences.nightMode = true;
        preferences.paper = kind;
        preferences.paperTexture = PaperTexture::cotton;
        preferences.lampWarmth = warmth;
        preferences.lampIntensity = intensity;
        QImage paper(900, 700, QImage::Format_RGB32);
        QPainter painter(&paper);
        PaperSurface::paint(painter, QRectF(0, 0, 900, 700), QPointF(), 900, preferences, true);
        painter.end();

        // The reference: the wash painted first, then the dark from a separate lighting object.
        QImage inTurn = paper.copy();
        painter.begin(&inTurn);
        LitPaperSurface::paintWash(painter, 420, 600, preferences);
        NightLighting dark;
        dark.paint(painter, inTurn.rect(), 420, 600, intensity);
        painter.end();
        // The same paper with the wash and dark applied in one call on the reused object.
        QImage once = paper.copy();
        painter.begin(&once);
        merged.paint(painter, once.rect(), 420, 600, intensity, &LitPaperSurface::wash(preferences));
        painter.end();

        // Checks every second pixel in each direction for the largest channel difference.
        int largest = 0;
        for (int y = 0; y < paper.height(); y += 2)
            for (int x = 0; x < paper.width(); x += 2) {
                const QRgb a = once.pixel(x, y);
                const QRgb b = inTurn.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                    std::abs(qBlue(a) - qBlue(b))});
            }
        // A level or two of rounding: the merged image is premultiplied once more.
        EXPECT_LE(largest, 2) << int(kind) << " " << warmth;
    }
    // One build per case, since each case changes the wash and the intensity.
    EXPECT_EQ(merged.builds(), 3);
}

TEST(LitPaperSurfaceTest, WashLightsThePaperAsTheLampsLightScreenedOverIt)
{
    for (const double warmth : {0.0, 0.5, 1.0}) {
        WritingPreferences preferences;
        preferences.nightMode = true;
        preferences.paper = PaperKind::cream;
        preferences.paperTexture = PaperTexture::cotton;
        preferences.lampWarmth = warmth;
        preferences.lampIntensity = 0.9;
        QImage paper(800, 600, QImage::Format_RGB32);
        QPainter painter(&paper);
        PaperSurface::paint(painter, QRectF(0, 0, 800, 600), QPointF(), 800, preferences, true);
        painter.end();

        // A copy of the paper, so each pixel can be compared before and after the wash.
        QImage washed = paper;
        painter.begin(&washed);
        LitPaperSurface::paintWash(painter, 400, 500, preferences);
        painter.end();

        // The light's colour screened over the paper through the footprint, at the wash's strength.
        const LampAppearance lamp(warmth, preferences.lampIntensity);
        const LampRGB light = lamp.lightRGB();
        // The overall strength: the paper tint's opacity, times the wash strength, times the
        // lamp's intensity.
        const double strength
            = LampAppearance::paperTintOpacity * LitPaperSurface::washStrength * lamp.intensity();
        // The wash's rectangle for a head at 400, 500. The footprint mask is read relative to its
        // top-left.
        const QRect pool = LitPaperSurface::washRect(400, 500).toRect();
        int largest = 0;
        int lifted = 0;
        for (int y = pool.top(); y <= pool.bottom(); y += 3)
            for (int x = pool.left(); x <= pool.right(); x += 3) {
                // Per-pixel coverage is the strength scaled by the mask's alpha over 255.
                const double a
                    = strength * qAlpha(LampFootprint::mask().pixel(x - pool.left(), y - pool.top())) / 255.0;
                const QRgb d = paper.pixel(x, y);
                const QRgb got = washed.pixel(x, y);
                // Screen blend of one channel: v + a·s·(1−v). Example: v 0.5, a 0.2, s 1 gives
                // 0.6, which is 153.
                const auto screen = [a](int channel, double s) {
                    const double v = channel / 255.0;
                    return int(std::lround((v + a * s * (1 - v)) * 255));
                };
                // Checks every third pixel for the largest difference from the expected screen on
                // each channel.
                largest = std::max({largest, std::abs(qRed(got) - screen(qRed(d), light.red)),
                    std::abs(qGreen(got) - screen(qGreen(d), light.green)),
                    std::abs(qBlue(got) - screen(qBlue(d), light.blue))});
                // Counts pixels whose red rose by more than 4, to show the wash really lifts the
                // paper.
                lifted += qRed(got) > qRed(d) + 4;
            }
        // At most 2 levels from the screen formula, while more than 1000 sampled pixels are
        // visibly lifted.
        EXPECT_LE(largest, 2) << warmth;
        EXPECT_GT(lifted, 1000) << warmth;
    }
}

} // namespace

namespace {

TEST(PaperStageTest, byNightTheDeskScenesPairedLampsLightThePaperEdgesAboveAndBelowTheEditor)
{
    WritingPreferences night;
    night.nightMode = true;
    night.paperTexture = PaperTexture::smooth;
    Stage s(QStringLiteral("Dear Margaret"), night);
    // A wider stage, so there is desk beside the paper for the scene's lamps.
    s.stage->resize(1200, 700);
    s.settle();
    const QRectF paper = s.stage->paperRect();
    // At this size the paper is 720 wide, matching the width passed to the scene below.
    ASSERT_EQ(paper.width(), 720);
    // A scene layout for the same stage and paper size, with brass lamps, and it must be visible.
    const DeskSceneLayout scene(1200, 700, paper.width(), 0, DeskAccent::brassLamps, true);
    ASSERT_TRUE(scene.isVisible());
    // Each grab settles first, so the image shows the scene's latest state.
    const auto grab = [&] {
        s.settle();
        return s.stage->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage plain = grab();
    s.stage->setDeskScene(scene);
    const QImage lit = grab();

    // One pixel inside the paper's left edge.
    const int edge = int(paper.left()) + 1;
    const int seam = s.editor->geometry().bottom() + 1; // the first row of the stage's own strip
    // One row inside the editor and one row 20 below the seam on the stage's strip.
    for (const int y : {400, seam + 20}) {
        const QColor before = plain.pixelColor(edge, y);
        const QColor after = lit.pixelColor(edge, y);
        // The lit edge is more than twice as light as before, plus 5, while the paper's centre
        // does not change at all.
        EXPECT_GT(after.lightness(), 2 * before.lightness() + 5) << "row " << y;
        EXPECT_EQ(lit.pixel(int(paper.center().x()), y), plain.pixel(int(paper.center().x()), y));
    }
    // The light runs on across the editor's bottom edge into the strip below it.
    EXPECT_NEAR(lit.pixelColor(edge, seam - 1).lightness(), lit.pixelColor(edge, seam).lightness(), 6);

    // Removing the scene gives back exactly the plain image.
    s.stage->setDeskScene(std::nullopt);
    EXPECT_EQ(grab(), plain);
}

} // namespace
