// Real sound through a throw-away PulseAudio null sink, recorded from its monitor.
#include <gtest/gtest.h>

#include "InkTextView.h"
#include "PaperEditor.h"
#include "PulseNullSink.h"
#include "RapworthAudio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <vector>

namespace {

// Far above a key's own cost (microseconds; bench-keysound measures it) and yet a stall a writer
// would feel: a key that took longer waited on the sound server.
constexpr qint64 neverWaitsNs = 50'000'000;

// Presses and releases `key` as a writer would, with time for each sound to die away.
void strike(QWidget *view, Qt::Key key, const QString &text)
{
    QTest::sendKeyEvent(QTest::Press, view, key, text, Qt::NoModifier);
    QTest::qWait(200);
    QTest::sendKeyEvent(QTest::Release, view, key, text, Qt::NoModifier);
    QTest::qWait(200);
}

void typeAbcReturn(QWidget *view)
{
    strike(view, Qt::Key_A, QStringLiteral("a"));
    strike(view, Qt::Key_B, QStringLiteral("b"));
    strike(view, Qt::Key_Space, QStringLiteral(" "));
    strike(view, Qt::Key_C, QStringLiteral("c"));
    strike(view, Qt::Key_Return, QStringLiteral("\r"));
}

TEST(Playback, typingInARealWindowSoundsEveryDownAndTheClassicReleases)
{
    PulseNullSink sink;
    ASSERT_TRUE(sink.isRunning()) << sink.problem();
    {
        RapworthAudio audio;
        PaperEditor editor {PaperEditorContent {}};
        TypewriterSound set = TypewriterSound::classic;
        QObject::connect(&editor, &PaperEditor::keyEvent, &editor,
            [&](const InkKeyEvent &event) { audio.play(event, set, 1.0); });
        editor.resize(600, 400);
        editor.show();
        auto *view = editor.findChild<InkTextView *>();
        ASSERT_NE(view, nullptr);
        view->setFocus();
        audio.warmUp();
        QTest::qWait(1500); // a fresh stream's first sound comes late: the window warms it up

        const struct {
            TypewriterSound set;
            std::size_t onsets;
        } cases[] = {{TypewriterSound::classic, 10}, {TypewriterSound::soft, 5}};
        for (const auto &c : cases) {
            set = c.set;
            ASSERT_TRUE(sink.startRecording());
            typeAbcReturn(view);
            QTest::qWait(300);
            const PulseNullSink::Recording recording = sink.stopRecording();
            EXPECT_EQ(recording.onsets().size(), c.onsets) << rawValue(c.set).toStdString();
        }
        EXPECT_EQ(view->toPlainText(), QStringLiteral("ab c\nab c\n"));
    }
}

// The server killed while typing and started again: keys typed while it is down stay silent
// (none of them comes out late once it is back) and never wait, and the first key typed after
// it returns is heard.
TEST(Playback, soundComesBackOnTheNextKeyAfterTheServerIsKilledAndStartedAgain)
{
    PulseNullSink sink;
    ASSERT_TRUE(sink.isRunning()) << sink.problem();
    RapworthAudio audio;
    audio.warmUp();
    QTest::qWait(1500);
    const InkKeyEvent key {InkKeyEvent::Phase::down, Qt::Key_A};

    qint64 slowestNs = 0;
    std::vector<PulseNullSink::Clock::time_point> plays;
    auto type = [&](int keys, int intervalMs) {
        for (int i = 0; i < keys; ++i) {
            plays.push_back(PulseNullSink::Clock::now());
            QElapsedTimer clock;
            clock.start();
            audio.play(key, TypewriterSound::soft, 1.0);
            slowestNs = std::max(slowestNs, clock.nsecsElapsed());
            QTest::qWait(intervalMs);
        }
    };

    ASSERT_TRUE(sink.startRecording());
    type(3, 200);
    EXPECT_EQ(sink.stopRecording().onsets().size(), 3u) << "keys sound before the server dies";

    sink.kill();
    type(500, 20); // 50 keys a second for 10 s with no server
    // How fast a key is belongs to bench-keysound; here only that none waits on the server,
    // whose connection attempts would take far longer than this.
    EXPECT_LT(slowestNs, neverWaitsNs) << "a key never waits on a dead server";

    sink.start();
    ASSERT_TRUE(sink.isRunning()) << sink.problem();
    ASSERT_TRUE(sink.startRecording());
    plays.clear();
    type(3, 300);
    const PulseNullSink::Recording recording = sink.stopRecording();
    const std::vector<std::int64_t> onsets = recording.onsets();
    ASSERT_EQ(onsets.size(), 3u) << "each key after the server returns sounds, and only those";
    const auto firstLate = recording.arrivalOf(onsets.front()) - plays.front();
    EXPECT_LT(firstLate, std::chrono::milliseconds(300)) << "the first key is heard before the next";
    EXPECT_LT(slowestNs, neverWaitsNs) << "a key never waits on a returning server";
}

// The idle pause keeps the stream without playing: a server that died and came back meanwhile
// is found gone by the key that resumes, and that key is still heard.
TEST(Playback, theKeyAfterTheIdlePauseIsHeardWhenTheServerRestartedDuringIt)
{
    PulseNullSink sink;
    ASSERT_TRUE(sink.isRunning()) << sink.problem();
    RapworthAudio audio;
    audio.setIdlePauseInterval(300);
    audio.warmUp();
    QTest::qWait(1000); // opened, then paused

    sink.kill();
    sink.start();
    ASSERT_TRUE(sink.isRunning()) << sink.problem();
    ASSERT_TRUE(sink.startRecording());
    for (int i = 0; i < 2; ++i) {
        audio.play({InkKeyEvent::Phase::down, Qt::Key_A}, TypewriterSound::soft, 1.0);
        QTest::qWait(300);
    }
    EXPECT_EQ(sink.stopRecording().onsets().size(), 2u);
}

TEST(Playback, withNoSoundServerTypingStaysSilentAndNeverWaits)
{
    RapworthAudio audio; // no server listens in this test's private runtime folder
    audio.warmUp();
    qint64 slowestNs = 0;
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer clock;
        clock.start();
        audio.play({InkKeyEvent::Phase::down, Qt::Key_A}, TypewriterSound::classic, 1.0);
        audio.play({InkKeyEvent::Phase::up, Qt::Key_A}, TypewriterSound::classic, 1.0);
        slowestNs = std::max(slowestNs, clock.nsecsElapsed());
        QTest::qWait(10);
    }
    EXPECT_LT(slowestNs, neverWaitsNs);
}

} // namespace
