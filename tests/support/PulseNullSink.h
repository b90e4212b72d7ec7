/*
 * Starts a PulseAudio daemon with a null sink, records its monitor through a forked parecord, and
 * analyses the recording for where sounds begin and when each frame arrived. The constructor
 * checks for the tools and the runtime folder and then calls start; startRecording launches the
 * recorder and a reader thread that fills the shared Recording under a mutex, and stopRecording
 * ends both and returns a copy. kill can end the server in the middle of a test, after which start
 * brings it back; the destructor stops recording before killing the server.
 */
#pragma once

// A throw-away PulseAudio server with only a null sink, for tests and benchmarks that play real
// sound: it runs under the process's own (private) XDG_RUNTIME_DIR, and what reaches the sink is
// recorded from its monitor with parecord, each block stamped with the moment it arrived.
// Header-only so that the benchmarks can share it.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class PulseNullSink {
public:
    using Clock = std::chrono::steady_clock;

    // One read from the pipe, with the running frame total after it and the time it was read.
    struct Block {
        std::int64_t endFrame; // frames recorded once this block had arrived
        Clock::time_point arrived;
    };

    struct Recording {
        std::vector<std::int16_t> frames;
        std::vector<Block> blocks;

        // When frame `index` reached the monitor: the arrival of its block, less the frames after it.
        Clock::time_point arrivalOf(std::int64_t index) const
        {
            // The first block whose total passes index holds the frame, and the frames after it in
            // that block are turned into time at 48000 per second. Example: endFrame 480 and index
            // 0 leave 479 frames, and 479 × 1000000 / 48000 gives 9979 microseconds before
            // arrival.
            for (const Block &b : blocks) {
                if (b.endFrame > index)
                    return b.arrived - std::chrono::microseconds((b.endFrame - 1 - index) * 1000000 / 48000);
            }
            // An index past all data gets the last arrival, and no blocks give a default time
            // point.
            return blocks.empty() ? Clock::time_point {} : blocks.back().arrived;
        }

        // First frames of sounds: louder than `threshold` after at least `quietMs` below it.
        std::vector<std::int64_t> onsets(int threshold = 330, int quietMs = 20) const
        {
            std::vector<std::int64_t> found;
            // 48 frames per millisecond at 48 kHz, so the defaults give 960 quiet frames.
            const std::int64_t quietFrames = std::int64_t(quietMs) * 48;
            // Starting as already quiet lets a sound at frame 0 count as an onset.
            std::int64_t quiet = quietFrames;
            for (std::size_t i = 0; i < frames.size(); ++i) {
                if (std::abs(int(frames[i])) > threshold) {
                    if (quiet >= quietFrames)
                        found.push_back(std::int64_t(i));
                    // Every loud frame resets the quiet run, so onsets are separated by at least
                    // quietFrames of quiet.
                    quiet = 0;
                } else {
                    ++quiet;
                }
            }
            return found;
        }
    };

    PulseNullSink()
    {
        const QString pulse = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        // Missing tools leave m_problem set, so isRunning reports false and start is never tried.
        if (pulse.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("parecord")).isEmpty()) {
            m_problem = "pulseaudio or parecord is missing: run scripts/setup";
            return;
        }
        m_runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // kill later reads the server's pid file under this folder, so it has to exist.
        if (m_runtime.isEmpty() || !QDir(m_runtime).exists()) {
            m_problem = "no private XDG_RUNTIME_DIR";
            return;
        }
        start();
    }

    ~PulseNullSink()
    {
        stopRecording();
        kill();
    }

    bool isRunning() const { return m_problem.isEmpty(); }
    const char *problem() const { return m_problem.constData(); }

    void start()
    {
        m_problem.clear();
        // Returns once the daemon is started; the idle time of -1 and --disallow-exit keep it
        // running, and the two modules give the null sink and the local socket that clients
        // connect through.
        const int code = QProcess::execute(QStringLiteral("pulseaudio"),
            {QStringLiteral("--daemonize=yes"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--disallow-exit"), QStringLiteral("-n"),
                QStringLiteral("--load=module-null-sink sink_name=nullsink"),
                QStringLiteral("--load=module-native-protocol-unix")});
        if (code != 0) {
            m_problem = "pulseaudio did not start";
            return;
        }
        // Polls pactl info up to 100 times, 50 ms apart, about five seconds, until the server
        // answers.
        for (int i = 0; i < 100; ++i) {
            QProcess pactl;
            pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
            if (pactl.waitForFinished() && pactl.exitCode() == 0)
                return;
            QThread::msleep(50);
        }
        m_problem = "pulseaudio did not answer";
    }

    // Ends the server at once, as a crash would.
    void kill()
    {
        QFile pidFile(m_runtime + QStringLiteral("/pulse/pid"));
        if (pidFile.open(QIODevice::ReadOnly)) {
            // The pid file holds the number as text.
            const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                // Signal 0 only tests whether the process still exists; the wait lasts at most 100
                // × 20 ms.
                for (int i = 0; i < 100 && ::kill(pid, 0) == 0; ++i)
                    QThread::msleep(20);
            }
        }
        QFile::remove(m_runtime + QStringLiteral("/pulse/pid"));
    }

    bool startRecording()
    {
        // Each recording starts empty.
        m_recording = Recording {};
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        m_recorder = ::fork();
        // In the child, stdout becomes the pipe's write end before exec, so parecord writes raw
        // mono 16-bit 48 kHz samples into the pipe; _exit(127) runs only if exec fails.
        if (m_recorder == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execlp("parecord", "parecord", "-d", "nullsink.monitor", "--raw", "--format=s16le",
                "--rate=48000", "--channels=1", "--latency-msec=1", nullptr);
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent closed its write end above so that the reader sees end of file once parecord
        // exits; a failed fork also closes the read end.
        if (m_recorder < 0) {
            ::close(fds[0]);
            return false;
        }
        // Set before the thread starts, which copies it.
        m_fd = fds[0];
        m_reader = std::thread([this] {
            const int fd = m_fd;
            char buffer[512];
            std::int64_t frames = 0;
            // Holds a byte left over when a read ends in the middle of a sample, so a sample split
            // across two reads is joined.
            QByteArray odd;
            while (true) {
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                // Taken before the lock, so waiting for the mutex does not shift the stamp.
                const auto now = Clock::now();
                odd.append(buffer, got);
                // Example: 513 buffered bytes give 512 whole bytes, or 256 frames, and one byte
                // stays for the next read.
                const qsizetype whole = odd.size() / 2 * 2;
                std::lock_guard lock(m_mutex);
                for (qsizetype i = 0; i < whole; i += 2) {
                    std::int16_t v;
                    std::memcpy(&v, odd.constData() + i, 2);
                    m_recording.frames.push_back(v);
                }
                frames += whole / 2;
                m_recording.blocks.push_back({frames, now});
                odd.remove(0, whole);
            }
        });
        // Let parecord connect before anything plays.
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard lock(m_mutex);
                // Arriving frames show that parecord has connected; the wait lasts at most 200 ×
                // 10 ms and returns true even if none came.
                if (!m_recording.frames.empty())
                    return true;
            }
            QThread::msleep(10);
        }
        return true;
    }

    Recording stopRecording()
    {
        // Nothing to stop when no recorder runs, as when the destructor runs after an earlier
        // stop.
        if (m_recorder <= 0)
            return {};
        // parecord stops on SIGINT; the reader then sees the pipe close.
        ::kill(m_recorder, SIGINT);
        // waitpid after the SIGINT reaps parecord, so it leaves no zombie behind.
        int status = 0;
        ::waitpid(m_recorder, &status, 0);
        m_recorder = -1;
        // The reader ends on the closed pipe, so it is joined before its descriptor is closed.
        m_reader.join();
        ::close(m_fd);
        m_fd = -1;
        std::lock_guard lock(m_mutex);
        // Returns a copy taken under the lock.
        return m_recording;
    }

private:
    // Empty means the server is usable; as a byte array it can hand problem() a C string.
    QByteArray m_problem;
    QString m_runtime;
    // -1 whenever no recorder is running.
    pid_t m_recorder = -1;
    int m_fd = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    Recording m_recording;
};
