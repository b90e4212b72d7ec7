// The real program makes a sound for each key typed into its window: its output, recorded from
// the monitor of a throw-away PulseAudio null sink.
#include <gtest/gtest.h>

#include "PulseNullSink.h"
#include "ScriptedWendle.h"

namespace {

TEST(KeySoundProcess, everyKeyTypedIntoTheWindowSounds)
{
    PulseNullSink sink;
    ASSERT_TRUE(sink.isRunning()) << sink.problem();
    Session session;
    session.sharesRuntime = true;
    Wendle wendle(session);
    ASSERT_TRUE(wendle.started());
    QThread::msleep(1500); // the window opened the output; a fresh stream's first sound comes late

    ASSERT_TRUE(sink.startRecording());
    // A scripted key goes down and up at once, so its release sounds with it: one sound a key.
    for (const char *command : {"type a", "type b", "type  ", "type c", "enter"}) {
        ASSERT_TRUE(wendle.run(command));
        QThread::msleep(400);
    }
    const PulseNullSink::Recording recording = sink.stopRecording();
    // Keys are 400 ms apart; a busy machine can stall a stream for a few frames or let a release
    // sound trail its press, so only a sound after 150 ms of quiet counts as the next key's.
    EXPECT_EQ(recording.onsets(330, 150).size(), 5u);
}

} // namespace
