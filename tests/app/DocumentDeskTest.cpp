/*
 * Tests the desk that joins the editor, the preview, the statistics pill and key sounds over one
 * MarkdownDocument. Each test builds a Desk fixture: a settings file in a temporary directory,
 * preferences over a fake appearance, a document, and a DocumentDesk in a 1000×700 window. Static
 * hooks are installed before the desk exists: a preview factory that records into a shared
 * PreviewLog, and a key-sound player that records into the fixture. Tests then drive the document,
 * the editor or the window and check the debounce flags, the preview log, the pill and the
 * document. The destructor destroys the window first and clears both hooks last, so no later test
 * inherits them.
 */
#include "content/DocumentDesk.h"

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "FakeAppearance.h"
#include "FakeDocumentHost.h"
#include "InkTextView.h"
#include "PaperStage.h"
#include "QuietButton.h"
#include "WendleLetterStrike.h"
#include "content/EditorArea.h"
#include "content/EditorHost.h"
#include "content/StatisticsPill.h"
#include "document/MarkdownDocument.h"
#include "settings/DesktopMotion.h"
#include "settings/WendlePreferences.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// What the desk asked the preview to show, kept beyond the preview's life.
struct PreviewLog {
    // Counts the previews the factory made: 0 means the preview was never started, and 1 after
    // several mode changes means it was made once and kept.
    int created = 0;
    std::vector<RenderedMarkdown> shown;
    // Started by a test at the moment it wants to measure from; until then each show is stamped
    // -1.
    QElapsedTimer clock;
    std::vector<qint64> shownAtMs;
};

// Holds the log by shared_ptr, so what it recorded is still readable after the window and this
// preview are destroyed.
class FakePreview : public PreviewPane {
public:
    FakePreview(std::shared_ptr<PreviewLog> log, QWidget *parent)
        : PreviewPane(parent)
        , m_log(std::move(log))
    {
        ++m_log->created;
    }
    void showContent(const RenderedMarkdown &content) override
    {
        m_log->shown.push_back(content);
        // Index i here times the same update as shown[i].
        m_log->shownAtMs.push_back(m_log->clock.isValid() ? m_log->clock.elapsed() : -1);
    }

private:
    std::shared_ptr<PreviewLog> m_log;
};

// One call to the key-sound player: down is true for the press phase and false for the release.
struct KeySound {
    int key;
    bool down;
    TypewriterSound sound;
    double volume;
};

// A desk over an untitled document, in a window of its own, with a recording preview.
struct Desk {
    QTemporaryDir dir;
    QSettings settings {dir.filePath(QStringLiteral("Wendle.conf")), QSettings::IniFormat};
    FakeAppearance appearance;
    WendlePreferences preferences {&settings, &appearance};
    MarkdownDocument document {nullptr};
    // Shared between the fixture and the factory lambda, which captures it by value, so every
    // preview writes to this one log.
    std::shared_ptr<PreviewLog> log = std::make_shared<PreviewLog>();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    DocumentDesk *desk;
    std::vector<KeySound> sounds;

    explicit Desk(const QString &text = {})
    {
        DocumentDesk::setPreviewFactory(
            [log = log](QWidget *parent) -> PreviewPane * { return new FakePreview(log, parent); });
        // Captures this and appends to sounds, so the destructor must clear it before the
        // fixture's vector is gone.
        DocumentDesk::setKeySoundPlayer(
            [this](const InkKeyEvent &event, TypewriterSound sound, double volume) {
                sounds.push_back({event.key, event.phase == InkKeyEvent::Phase::down, sound, volume});
            });
        // An empty text skips textEdited and leaves the document as it was made.
        if (!text.isEmpty())
            document.textEdited(text);
        // The window is the desk's parent and owns it, so the raw pointer is never deleted here;
        // resetting window destroys the desk.
        desk = new DocumentDesk(&document, &preferences, EditorHost::create(nullptr), window.get());
        window->resize(1000, 700);
        desk->resize(1000, 700);
        window->show();
    }
    ~Desk()
    {
        // Destroys the desk and its preview while the hooks still exist, then removes the hooks.
        window.reset();
        DocumentDesk::setPreviewFactory({});
        DocumentDesk::setKeySoundPlayer({});
    }

    QTextEdit *text() const { return desk->editor()->textView(); }
    void type(const QString &keys) const { QTest::keyClicks(text(), keys); }
    void setMode(DocumentViewMode mode) { document.setViewMode(mode); }
    // Needs at least one recorded show: back() on an empty vector is undefined.
    const RenderedMarkdown &lastShown() const { return log->shown.back(); }
};

} // namespace

// ---- Debounces

TEST(DocumentDesk, aBurstOfTypingGivesOneStatisticsUpdateAfter120msAndOnePreviewUpdateAfter180ms)
{
    Desk d;
    d.setMode(DocumentViewMode::split);
    // Entering split makes the preview and shows the text at once; clearing the log leaves only
    // the updates caused by the typing below.
    ASSERT_EQ(d.log->created, 1);
    d.log->shown.clear();
    d.log->shownAtMs.clear();

    std::vector<qint64> statsAtMs;
    std::vector<MarkdownStats> statsSeen;
    std::vector<QString> previewSourceWhenStatsArrived;
    QObject::connect(d.desk, &DocumentDesk::statsChanged, [&](const MarkdownStats &stats) {
        statsAtMs.push_back(d.log->clock.elapsed());
        statsSeen.push_back(stats);
        previewSourceWhenStatsArrived.push_back(d.desk->debouncedPreviewSource());
    });

    d.type(QStringLiteral("one two three"));
    // Started after the last key, so the recorded times measure each delay from the end of the
    // burst.
    d.log->clock.start(); // the last keystroke
    EXPECT_TRUE(d.desk->statisticsPending());
    EXPECT_TRUE(d.desk->previewPending());
    EXPECT_EQ(d.desk->stats().words, 0) << "statistics wait for the pause";
    EXPECT_TRUE(d.desk->debouncedPreviewSource().isEmpty()) << "the split preview waits too";
    EXPECT_TRUE(d.log->shown.empty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.log->shown.empty(); }, 3000));
    // Waits on past the first preview update so that a second, unwanted one would be caught by the
    // size checks.
    QTest::qWait(250); // room for any second, wrong update

    ASSERT_EQ(statsSeen.size(), 1u);
    EXPECT_EQ(statsSeen[0].words, 3);
    EXPECT_EQ(statsSeen[0].characters, 13);
    EXPECT_GE(statsAtMs[0], DocumentDesk::statisticsDelayMs);
    EXPECT_TRUE(previewSourceWhenStatsArrived[0].isEmpty()) << "the statistics come first";
    // The 13 chars count the spaces: "one two three" is 3 + 1 + 3 + 1 + 5.
    EXPECT_EQ(d.desk->statisticsPill()->summary(), QStringLiteral("3 words · 13 chars · 1 min read"));

    ASSERT_EQ(d.log->shown.size(), 1u);
    EXPECT_EQ(d.lastShown().source, QStringLiteral("one two three"));
    EXPECT_GE(d.log->shownAtMs[0], DocumentDesk::previewDelayMs);
    EXPECT_EQ(d.desk->debouncedPreviewSource(), QStringLiteral("one two three"));
}

TEST(DocumentDesk, inEditModeThePreviewSourceFollowsAtOnceAndNoPreviewIsMade)
{
    Desk d;
    QSignalSpy stats(d.desk, &DocumentDesk::statsChanged);
    d.type(QStringLiteral("word"));
    // In edit mode the preview source follows each key with no timer, while the statistics still
    // wait for the pause.
    EXPECT_EQ(d.desk->debouncedPreviewSource(), QStringLiteral("word"));
    EXPECT_FALSE(d.desk->previewPending());
    EXPECT_TRUE(d.desk->statisticsPending());
    EXPECT_EQ(stats.count(), 0);
    ASSERT_TRUE(stats.wait(2000));
    EXPECT_EQ(d.desk->stats().words, 1);
    EXPECT_EQ(d.log->created, 0) << "the web engine is not started for the editor alone";
    EXPECT_EQ(d.desk->preview(), nullptr);
    EXPECT_EQ(d.document.text(), QStringLiteral("word")) << "edits reach the document";
}

TEST(DocumentDesk, switchingToSplitShowsTheCurrentTextAtOnce)
{
    Desk d(QStringLiteral("# Notes\n"));
    d.type(QStringLiteral("more"));
    d.setMode(DocumentViewMode::split);
    // Exactly one show, made at the switch itself rather than after the preview delay.
    ASSERT_EQ(d.log->shown.size(), 1u);
    EXPECT_EQ(d.lastShown().source, d.document.text());
    EXPECT_FALSE(d.desk->previewPending());

    // Typing in split, then leaving and coming back before the debounce ends: the text shows at
    // once and the stale update never follows.
    d.type(QStringLiteral(" again"));
    EXPECT_TRUE(d.desk->previewPending());
    // Leaving split and coming back shows the current text and cancels the pending preview timer,
    // which the wait below confirms never fires.
    d.setMode(DocumentViewMode::preview);
    d.setMode(DocumentViewMode::split);
    EXPECT_FALSE(d.desk->previewPending());
    EXPECT_EQ(d.lastShown().source, d.document.text());
    const size_t shown = d.log->shown.size();
    QTest::qWait(DocumentDesk::previewDelayMs + 120);
    EXPECT_EQ(d.log->shown.size(), shown);
}

TEST(DocumentDesk, closingTheWindowWithUpdatesPendingAppliesNothingAfterwards)
{
    Desk d(QStringLiteral("start"));
    d.setMode(DocumentViewMode::split);
    const MarkdownStats before = d.desk->stats();
    const size_t shown = d.log->shown.size();
    QSignalSpy stats(d.desk, &DocumentDesk::statsChanged);

    d.type(QStringLiteral(" and more words"));
    ASSERT_TRUE(d.desk->statisticsPending());
    ASSERT_TRUE(d.desk->previewPending());
    // Closing the window stops both timers; the wait shows neither statistics nor a preview update
    // arrives late.
    d.window->close();
    EXPECT_FALSE(d.desk->statisticsPending());
    EXPECT_FALSE(d.desk->previewPending());
    QTest::qWait(DocumentDesk::previewDelayMs + 150);
    EXPECT_EQ(stats.count(), 0);
    EXPECT_EQ(d.desk->stats(), before);
    EXPECT_EQ(d.log->shown.size(), shown);

    // Destroyed with an update pending: nothing runs into freed memory.
    d.window->show();
    d.type(QStringLiteral("!"));
    ASSERT_TRUE(d.desk->statisticsPending());
    d.window.reset();
    QTest::qWait(DocumentDesk::previewDelayMs + 50);
    EXPECT_EQ(d.log->shown.size(), shown + 1) << "only the catch-up when the window showed again";
}

// ---- Scrolling

TEST(DocumentDesk, onlyScrollsOfMoreThanTwoThousandthsReachTheDocumentAndThePreview)
{
    Desk d;
    d.setMode(DocumentViewMode::split);
    QSignalSpy viewState(&d.document, &MarkdownDocument::viewStateChanged);
    const size_t shown = d.log->shown.size();

    struct Step {
        double scrolledTo;
        double fractionAfter;
    };
    // An update passes on only if it moves more than 0.002 from the last fraction passed on: 0.001
    // from 0 and 0.0115 from 0.01 do not, 0.0125 (0.0025 away) does, and 0.4985 is 0.0015 from
    // 0.5, so four of the seven steps (0.01, 0.0125, 0.5, 0.0) get through.
    const Step steps[] = {
        {0.001, 0.0}, // too small to pass on
        {0.01, 0.01},
        {0.0115, 0.01},
        {0.0125, 0.0125},
        {0.5, 0.5},
        {0.4985, 0.5},
        {0.0, 0.0},
    };
    for (const Step &step : steps) {
        d.desk->editorScrolled(step.scrolledTo);
        EXPECT_DOUBLE_EQ(d.document.editorScrollFraction(), step.fractionAfter) << step.scrolledTo;
    }
    // Each passed step changes the view state once and sends one preview update; the ignored steps
    // send neither.
    EXPECT_EQ(viewState.count(), 4) << "tiny movements re-render nothing";
    ASSERT_EQ(d.log->shown.size(), shown + 4);
    EXPECT_EQ(d.lastShown().scrollFraction, 0.0);
}

TEST(DocumentDesk, theEditorsScrollBarDrivesTheFraction)
{
    Desk d;
    QString text;
    // 3000 lines make the scroll range large enough that maximum / 1000 is a real step of about
    // 0.001.
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    d.document.textEdited(text);
    Q_EMIT d.document.textReplaced();
    QScrollBar *bar = d.text()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 2000);
    // About 0.001 of the range, under the 0.002 threshold, so the fraction stays 0; the next step
    // at 0.01 passes.
    bar->setValue(bar->maximum() / 1000); // 0.001 of the way down
    EXPECT_EQ(d.document.editorScrollFraction(), 0.0);
    bar->setValue(bar->maximum() / 100);
    EXPECT_NEAR(d.document.editorScrollFraction(), 0.01, 0.0005);
}

// ---- Modes

TEST(DocumentDesk, underThePreviewTheEditorKeepsItsStateButCannotBeReached)
{
    Desk d;
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("paragraph %1\n\n").arg(i);
    d.document.textEdited(text);
    Q_EMIT d.document.textReplaced();
    d.text()->setFocus();
    QTextCursor cursor = d.text()->textCursor();
    cursor.setPosition(1234);
    d.text()->setTextCursor(cursor);
    // The paper feeds the caret's line to the writing line while the blocks above it are laid
    // out in the background, which moves the line by what the estimates missed.
    const auto settledScroll = [&d] {
        int value = d.text()->verticalScrollBar()->value();
        for (int still = 0, rounds = 0; still < 4 && rounds < 100; ++rounds) {
            QTest::qWait(50);
            const int now = d.text()->verticalScrollBar()->value();
            still = now == value ? still + 1 : 0;
            value = now;
        }
        return value;
    };
    const int scroll = settledScroll();
    ASSERT_GT(scroll, 0);

    // Under the preview alone the editor is hidden and disabled and loses focus, but its scroll
    // and caret are kept for the return.
    d.setMode(DocumentViewMode::preview);
    EXPECT_FALSE(d.desk->editor()->isVisible());
    EXPECT_FALSE(d.desk->editor()->isEnabled());
    EXPECT_FALSE(d.text()->hasFocus());
    ASSERT_TRUE(d.desk->preview());
    EXPECT_TRUE(d.desk->preview()->isVisible());
    EXPECT_EQ(d.lastShown().source, text) << "the preview alone shows the text itself";
    // nullopt rather than a fraction: the preview alone keeps its own scroll.
    EXPECT_EQ(d.lastShown().scrollFraction, std::nullopt) << "and does not follow the editor";

    d.setMode(DocumentViewMode::edit);
    EXPECT_TRUE(d.desk->editor()->isVisible());
    EXPECT_TRUE(d.desk->editor()->isEnabled());
    EXPECT_FALSE(d.desk->preview()->isVisible());
    EXPECT_EQ(settledScroll(), scroll);
    // Back in edit the editor takes almost the whole 1000 px width again.
    EXPECT_GT(d.desk->editor()->width(), 900);
    EXPECT_EQ(d.text()->textCursor().position(), 1234);
    EXPECT_EQ(d.log->created, 1) << "the preview is made once and kept";
}

TEST(DocumentDesk, theSplitViewPlacesBothPanesSideBySide)
{
    Desk d(QStringLiteral("# Title\n"));
    d.setMode(DocumentViewMode::split);
    QWidget *editor = d.desk->editor();
    QWidget *preview = d.desk->preview();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(preview->isVisible());
    // The editor's right edge lies left of the preview's left edge, and the halves differ by at
    // most 4 px.
    EXPECT_LT(editor->geometry().right(), preview->geometry().left());
    EXPECT_GE(editor->minimumWidth(), 320);
    EXPECT_GE(preview->minimumWidth(), 280);
    EXPECT_NEAR(editor->width(), preview->width(), 4);
    EXPECT_EQ(d.lastShown().scrollFraction, 0.0) << "the split preview follows the editor";
}

TEST(DocumentDesk, jumpsAndTheDocumentsOtherStateReachThePreview)
{
    Desk d(QStringLiteral("# A\n\n## B\n"));
    d.setMode(DocumentViewMode::split);
    d.document.jumpToHeading(5, 4, QStringLiteral("b"));
    EXPECT_EQ(d.lastShown().jumpSlug, QStringLiteral("b"));
    // The token counts requests, so repeating the same heading still gives the preview a new value
    // to act on.
    EXPECT_EQ(d.lastShown().jumpToken, 1);
    d.document.jumpToHeading(5, 4, QStringLiteral("b"));
    EXPECT_EQ(d.lastShown().jumpToken, 2) << "the same heading twice is a new request";

    // A preference change reaches the preview without any mode change.
    WritingPreferences night = d.preferences.writing();
    night.nightMode = true;
    d.preferences.setWriting(night);
    EXPECT_TRUE(d.lastShown().nightMode);
}

TEST(DocumentDesk, theFileAndAFolderGrantReachThePreview)
{
    Desk d;
    const QString path = d.dir.filePath(QStringLiteral("notes.md"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("![map](pics/map.png)\n");
    file.close();
    d.document.readFromFile(path);
    FakeDocumentHost host;
    host.folder = d.dir.path();
    d.document.setHost(&host);

    d.setMode(DocumentViewMode::preview);
    EXPECT_EQ(d.lastShown().documentUrl, QUrl::fromLocalFile(path));
    EXPECT_EQ(d.lastShown().source, QStringLiteral("![map](pics/map.png)\n"));
    // No image access until the document is allowed local images; then the preview gets the
    // document's own grant, compared by id.
    EXPECT_FALSE(d.lastShown().imageAccess);

    d.document.allowLocalImages();
    ASSERT_TRUE(d.document.imageAccess());
    ASSERT_TRUE(d.lastShown().imageAccess);
    EXPECT_EQ(d.lastShown().imageAccess->id(), d.document.imageAccess()->id());
    // The host is a local that dies before d, so the document is detached from it first.
    d.document.setHost(nullptr);
}

// ---- The statistics pill

TEST(DocumentDesk, thePillShowsWithWordCountsOutsideFocusModeAndThePreview)
{
    struct Case {
        bool showsWordCount;
        bool focusMode;
        DocumentViewMode mode;
        bool shown;
    };
    // The pill shows only with word counts on, focus mode off and a mode other than preview; each
    // case sets all three, so order between cases does not matter.
    const Case cases[] = {
        {true, false, DocumentViewMode::edit, true},
        {true, false, DocumentViewMode::split, true},
        {true, false, DocumentViewMode::preview, false},
        {true, true, DocumentViewMode::edit, false},
        {true, true, DocumentViewMode::split, false},
        {false, false, DocumentViewMode::edit, false},
        {false, false, DocumentViewMode::split, false},
    };
    Desk d(QStringLiteral("Two words"));
    for (const Case &c : cases) {
        d.preferences.setShowsWordCount(c.showsWordCount);
        d.document.setFocusMode(c.focusMode);
        d.setMode(c.mode);
        EXPECT_EQ(d.desk->statisticsPill()->isShown(), c.shown)
            << c.showsWordCount << c.focusMode << int(c.mode);
    }
    // Once its fade ends a hidden pill is gone, and a shown one is there at once.
    d.setMode(DocumentViewMode::preview);
    // isShown changes at once, but a hidden pill stays visible until its fade ends; showing is
    // immediate.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d.desk->statisticsPill()->isVisible(); }, 2000));
    d.preferences.setShowsWordCount(true);
    d.document.setFocusMode(false);
    d.setMode(DocumentViewMode::edit);
    EXPECT_TRUE(d.desk->statisticsPill()->isVisible());
}

TEST(DocumentDesk, thePillSitsInTheBottomLeadingCornerAndNamesItself)
{
    Desk d(QStringLiteral("Two words"));
    const StatisticsPill *pill = d.desk->statisticsPill();
    // "Two words" is 3 + 1 + 5 = 9 chars, and two words still read as 1 min.
    EXPECT_EQ(pill->summary(), QStringLiteral("2 words · 9 chars · 1 min read"))
        << "counted at once on showing";
    EXPECT_EQ(pill->accessibleName(), QStringLiteral("Document statistics: 2 words · 9 chars · 1 min read"));
    EXPECT_EQ(pill->height(), 34);
    EXPECT_EQ(pill->x(), 22);
    // QRect::bottom() is top + height - 1, so the extra -1 makes this the gap under the pill, 13
    // px.
    EXPECT_EQ(d.desk->height() - pill->geometry().bottom() - 1, 13);

    d.desk->resize(800, 500);
    // The gap holds after a resize, so the pill is placed again when the desk changes size.
    EXPECT_EQ(d.desk->height() - pill->geometry().bottom() - 1, 13);
}

TEST(DocumentDesk, thePillTakesThePaperColourByDayAndItsOwnByNight)
{
    Desk d;
    WritingPreferences writing = d.preferences.writing();
    writing.nightMode = false;
    writing.paper = PaperKind::cream;
    d.preferences.setWriting(writing);
    StatisticsPill::Colors day = d.desk->statisticsPill()->currentColors();
    EXPECT_EQ(day.fill.rgb(), QColor(229, 215, 183).rgb());
    EXPECT_NEAR(day.fill.alphaF(), 0.92, 0.01);

    writing.nightMode = true;
    d.preferences.setWriting(writing);
    StatisticsPill::Colors night = d.desk->statisticsPill()->currentColors();
    EXPECT_EQ(night.fill.rgb(), QColor(48, 49, 43).rgb());
    EXPECT_EQ(night.text.rgb(), QColor(216, 214, 200).rgb());
    EXPECT_EQ(night.border.rgb(), QColor(Qt::white).rgb());
}

// ---- Key sounds

TEST(DocumentDesk, keysGoingDownAndUpArePassedOnForSoundWhenSoundIsOn)
{
    Desk d;
    WritingPreferences writing = d.preferences.writing();
    writing.soundEnabled = true;
    writing.soundVolume = 0.6;
    writing.typewriterSound = TypewriterSound::soft;
    d.preferences.setWriting(writing);

    // One click is a press and a release, so two calls, both with the current sound and volume.
    QTest::keyClick(d.text(), Qt::Key_A);
    ASSERT_EQ(d.sounds.size(), 2u);
    EXPECT_TRUE(d.sounds[0].down);
    EXPECT_FALSE(d.sounds[1].down);
    EXPECT_EQ(d.sounds[0].key, Qt::Key_A);
    EXPECT_EQ(d.sounds[0].sound, TypewriterSound::soft);
    EXPECT_DOUBLE_EQ(d.sounds[0].volume, 0.6);

    d.sounds.clear();
    // Of these only the plain press of B is heard: the shortcut, the auto-repeated press and Shift
    // alone are silent.
    QTest::keyClick(d.text(), Qt::Key_Z, Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Press, d.text(), Qt::Key_B, QStringLiteral("b"), {});
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"), true);
    QApplication::sendEvent(d.text(), &repeat);
    QTest::keyClick(d.text(), Qt::Key_Shift);
    EXPECT_EQ(d.sounds.size(), 1u) << "shortcuts, held keys and modifier keys alone are silent";

    struct Silent {
        bool enabled;
        double volume;
    };
    // Sound turned off, or on at volume 0, both give silence.
    for (const Silent s : {Silent {false, 0.6}, Silent {true, 0.0}}) {
        writing.soundEnabled = s.enabled;
        writing.soundVolume = s.volume;
        d.preferences.setWriting(writing);
        d.sounds.clear();
        QTest::keyClick(d.text(), Qt::Key_C);
        EXPECT_TRUE(d.sounds.empty()) << s.enabled << s.volume;
    }
}

// ---- Motion

TEST(DocumentDesk, everyEditorFollowsTheDesktopsReducedMotionAtOnce)
{
    DesktopMotion motion; // a stand-in for the desktop: nothing is read until it is told to watch
    // Set before either desk is built; the desks made afterwards follow it, and changes after
    // construction reach both at once.
    DocumentDesk::setDesktopMotion(&motion);
    motion.setAnimationsEnabled(false);
    Desk opened(QStringLiteral("before"));
    Desk later(QStringLiteral("after"));
    const auto reduced = [](const Desk &d) {
        const auto *area = static_cast<EditorArea *>(d.desk->editor());
        return area->paperEditor()->textView()->letterStrike()->reduceMotion();
    };
    EXPECT_TRUE(reduced(opened));
    EXPECT_TRUE(reduced(later));

    motion.setAnimationsEnabled(true);
    EXPECT_FALSE(reduced(opened));
    EXPECT_FALSE(reduced(later));
    motion.setAnimationsEnabled(false);
    EXPECT_TRUE(reduced(opened));
    // With no answer from the desktop, motion is not reduced.
    motion.setAnimationsEnabled(std::nullopt);
    EXPECT_FALSE(reduced(later));
    // Cleared so no later desk follows a motion object that is about to be destroyed.
    DocumentDesk::setDesktopMotion(nullptr);
}

// ---- Layout changes

TEST(DocumentDesk, afterSwitchingToSplitTheCaretsLineSitsOnTheWritingLineAboveThePill)
{
    QString text = QStringLiteral("# Long\n\n");
    for (int paragraph = 0; paragraph < 40; ++paragraph)
        text += QStringLiteral("incomprehensibilities unconstitutionally a ").repeated(3 + paragraph % 5)
            + QStringLiteral("\n\n"); // long words leave the ends of lines empty, beyond the estimate
    text += QStringLiteral("The last line.");
    Desk d(text);
    // Wide enough that the paper narrows when the preview takes half.
    d.window->resize(1100, 760);
    d.desk->resize(1100, 760);
    auto *view = static_cast<InkTextView *>(d.text());
    view->setFocus();
    view->moveCursor(QTextCursor::End);
    // The caret as drawn, in the desk's coordinates, so it can be compared with the pill and the
    // view's edges.
    const auto caret = [&] {
        const QRectF rect = view->drawnCaretRect(view->textCursor().position());
        return QRectF(view->viewport()->mapTo(d.desk, rect.topLeft().toPoint()), rect.size());
    };
    // On paper means the caret's top is not above the text view's top edge.
    const auto onPaper = [&] { return caret().top() >= view->mapTo(d.desk, QPoint()).y(); };
    const auto abovePill = [&] { return caret().bottom() < d.desk->statisticsPill()->geometry().top(); };
    pumpEvents(500); // laid out, and the paper fed up to the caret
    ASSERT_TRUE(onPaper() && abovePill()) << caret().top();

    d.setMode(DocumentViewMode::split);
    pumpEvents(500); // the new width settles, and the blocks above the caret are laid out again
    EXPECT_TRUE(onPaper()) << caret().top();
    EXPECT_TRUE(abovePill()) << caret().bottom() << " " << d.desk->statisticsPill()->geometry().top();
    // The writing line is taken as 28 px above the viewport's bottom; the caret's bottom must be
    // within 30 px of it.
    const double writingLine = view->mapTo(d.desk, QPoint(0, view->viewport()->height())).y() - 28.0;
    EXPECT_NEAR(caret().bottom(), writingLine, 30) << "on the writing line, not just anywhere in view";
}

TEST(DocumentDesk, theBoldButtonUnderThePaperMakesTheWordBoldInTheSavedFileAsOneUndoStep)
{
    Desk d;
    const QString path = d.dir.filePath(QStringLiteral("notes.md"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("one word\n");
    }
    d.document.readFromFile(path);
    QTest::qWait(50);
    ASSERT_EQ(d.text()->toPlainText(), QStringLiteral("one word\n"));
    auto *stage = d.desk->findChild<PaperStage *>();
    ASSERT_NE(stage, nullptr);
    ASSERT_FALSE(stage->formattingButtons().isEmpty());
    QuietButton *bold = stage->formattingButtons().first();
    ASSERT_EQ(bold->symbol(), QStringLiteral("bold"));

    QTextCursor word = d.text()->textCursor();
    // Positions 4 to 8 select "word" in "one word\n".
    word.setPosition(4);
    word.setPosition(8, QTextCursor::KeepAnchor);
    d.text()->setTextCursor(word);
    QTest::mouseClick(bold, Qt::LeftButton);
    QTest::qWait(50);
    ASSERT_TRUE(d.document.save());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The click reaches the saved file, and one undo below brings back the unformatted text, so
    // the change was a single undo step.
    EXPECT_EQ(saved.readAll(), QByteArray("one **word**\n"));
    d.text()->undo();
    EXPECT_EQ(d.text()->toPlainText(), QStringLiteral("one word\n"));
}
