// The real program makes a sound for each key typed into its window: its output, recorded from
// the monitor of a throw-away PulseAudio null sink.
#include <gtest/gtest.h>

#include "PulseNullSink.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class ScriptedWendle {
public:
    explicit ScriptedWendle(const QTemporaryDir &home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("WENDLE_SCRIPTED_TYPING"), QStringLiteral("1"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        // XDG_RUNTIME_DIR stays the test's own, where the throw-away sound server listens.
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(WENDLE_BIN_DIR "/wendle"), {});
    }
    ~ScriptedWendle()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool waitForLine(const QByteArray &wanted)
    {
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                QByteArray line = m_process.readLine();
                if (line.endsWith('\n'))
                    line.chop(1);
                if (line == wanted)
                    return true;
            }
            m_process.waitForReadyRead(100);
        }
        return false;
    }
    bool run(const QByteArray &command)
    {
        m_process.write(command + '\n');
        return waitForLine("done " + command);
    }

private:
    QProcess m_process;
};

TEST(KeySoundProcess, everyKeyTypedIntoTheWindowSounds)
{
    PulseNullSink sink;
    ASSERT_TRUE(sink.isRunning()) << sink.problem();
    QTemporaryDir home;
    ScriptedWendle wendle(home);
    ASSERT_TRUE(wendle.waitForLine("ready"));
    QThread::msleep(1500); // the window opened the output; a fresh stream's first sound comes late

    ASSERT_TRUE(sink.startRecording());
    // A scripted key goes down and up at once, so its release sounds with it: one sound a key.
    for (const char *command : {"type a", "type b", "type  ", "type c", "enter"}) {
        ASSERT_TRUE(wendle.run(command));
        QThread::msleep(400);
    }
    const PulseNullSink::Recording recording = sink.stopRecording();
    EXPECT_EQ(recording.onsets().size(), 5u);
}

} // namespace
