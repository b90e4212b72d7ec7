// Real sound through a throw-away PulseAudio null sink, recorded from its monitor.
#include <gtest/gtest.h>

#include "InkTextView.h"
#include "PaperEditor.h"
#include "PulseNullSink.h"
#include "RapworthAudio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

namespace {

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

// Qt 6.4's PulseAudio back-end does not always connect again after its server died (one failed
// attempt while the server is down and it stays away), so what is checked here is that typing
// never waits on a dead or returning server and nothing crashes.
TEST(Playback, typingNeverWaitsWhileTheServerIsKilledAndStartedAgain)
{
    PulseNullSink sink;
    ASSERT_TRUE(sink.isRunning()) << sink.problem();
    RapworthAudio audio;
    audio.warmUp();
    QTest::qWait(1500);
    const InkKeyEvent key {InkKeyEvent::Phase::down, Qt::Key_A};

    qint64 slowestNs = 0;
    auto type = [&](int keys, int intervalMs) {
        for (int i = 0; i < keys; ++i) {
            QElapsedTimer clock;
            clock.start();
            audio.play(key, TypewriterSound::soft, 1.0);
            slowestNs = std::max(slowestNs, clock.nsecsElapsed());
            QTest::qWait(intervalMs);
        }
    };

    type(10, 20);
    sink.kill();
    type(50, 20); // 50 keys a second with no server
    sink.start();
    ASSERT_TRUE(sink.isRunning()) << sink.problem();
    type(50, 20);
    EXPECT_LT(slowestNs, 1000000) << "a key never waits a millisecond on audio";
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
    EXPECT_LT(slowestNs, 1000000);
}

} // namespace
