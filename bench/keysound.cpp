// Key-sound latency: from the `play` call to the first frame of the sample at the monitor of a
// throw-away PulseAudio null sink, through the real sampler, mixer thread and libpulse stream. 200 keys
// 100 ms apart, then a burst of 10 keys 30 ms apart; "lost" counts keys whose sound never arrived
// within 60 ms. Also the GUI thread's cost of one `play` call, and the process's CPU while the
// output is open but silent and after the idle pause has closed it down, and the latency of the
// first key after that pause.
//
// Starts its own server in a private XDG_RUNTIME_DIR (needs pulseaudio and parecord: scripts/setup).
#include "../tests/support/PulseNullSink.h"
#include "RapworthAudio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = PulseNullSink::Clock;

// Runs the event loop for `ms`, as the GUI thread between two keys.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU share of the process over `ms` of an idle event loop.
double idleCpuPercent(int ms)
{
    const double before = cpuSeconds();
    wait(ms);
    return (cpuSeconds() - before) * 100000 / ms;
}

struct Run {
    std::vector<double> latencyMs;
    int lost = 0;
};

// Finds each play's sample in the recording, in order: the first loud frame after the previous
// sample's start is this sample's first frame (every sample starts with its strike); the sample
// is then subtracted, so that the next one is found even where they overlap.
Run match(const PulseNullSink::Recording &recording, const std::vector<Clock::time_point> &plays,
    const std::vector<SoundBuffer> &buffers)
{
    Run run;
    std::vector<double> residual(recording.frames.begin(), recording.frames.end());
    std::size_t from = 0;
    for (std::size_t i = 0; i < plays.size(); ++i) {
        std::size_t k = from;
        while (k < residual.size()
            && (recording.arrivalOf(std::int64_t(k)) < plays[i] || std::abs(residual[k]) < 330))
            ++k;
        const double ms = k < residual.size()
            ? std::chrono::duration<double, std::milli>(recording.arrivalOf(std::int64_t(k)) - plays[i])
                  .count()
            : 1e9;
        if (ms > 60) {
            ++run.lost;
            continue;
        }
        run.latencyMs.push_back(ms);
        const std::vector<float> &sample = *buffers[i];
        for (std::size_t j = 0; j < sample.size() && k + j < residual.size(); ++j)
            residual[k + j] -= double(sample[j]) * 32767;
        from = k + 1;
    }
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);

    PulseNullSink sink;
    if (!sink.isRunning()) {
        std::fprintf(stderr, "bench-keysound: %s\n", sink.problem());
        return 1;
    }
    RapworthAudio audio;
    audio.warmUp();
    wait(1500);
    const double openCpu = idleCpuPercent(3000);

    const InkKeyEvent key {InkKeyEvent::Phase::down, Qt::Key_A};
    std::vector<double> playUs;
    const QList<SoundBuffer> &downs = audio.samples(TypewriterSound::classic, RapworthSampleKind::down);
    std::vector<SoundBuffer> played;
    auto playAt = [&](std::vector<Clock::time_point> &plays) {
        played.push_back(downs[qsizetype(played.size() % std::size_t(downs.size()))]); // taken in turn
        const auto start = Clock::now();
        audio.play(key, TypewriterSound::classic, 1.0);
        const auto end = Clock::now();
        playUs.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        plays.push_back(start);
    };

    std::vector<Clock::time_point> steady, burst;
    sink.startRecording();
    for (int i = 0; i < 200; ++i) {
        playAt(steady);
        wait(100);
    }
    PulseNullSink::Recording recording = sink.stopRecording();
    const Run steadyRun
        = match(recording, steady, std::vector<SoundBuffer>(played.begin(), played.begin() + 200));

    sink.startRecording();
    wait(300);
    for (int i = 0; i < 10; ++i) {
        playAt(burst);
        wait(30);
    }
    wait(300);
    recording = sink.stopRecording();
    const Run burstRun
        = match(recording, burst, std::vector<SoundBuffer>(played.begin() + 200, played.end()));

    std::printf("keysound backend=libpulse-simple keys=200 interval_ms=100 p50_ms=%.1f p99_ms=%.1f lost=%d\n",
        percentile(steadyRun.latencyMs, 0.5), percentile(steadyRun.latencyMs, 0.99), steadyRun.lost);
    std::printf("keysound backend=libpulse-simple keys=10 interval_ms=30 p50_ms=%.1f p99_ms=%.1f lost=%d\n",
        percentile(burstRun.latencyMs, 0.5), percentile(burstRun.latencyMs, 0.99), burstRun.lost);
    std::printf("keysound-play play_us_p50=%.1f play_us_p99=%.1f play_us_max=%.1f\n", percentile(playUs, 0.5),
        percentile(playUs, 0.99), percentile(playUs, 1.0));

    wait(RapworthAudio::idlePauseMs + 1000);
    const double pausedCpu = idleCpuPercent(3000);
    std::printf("keysound-idle cpu_open_percent=%.2f cpu_paused_percent=%.2f\n", openCpu, pausedCpu);

    // The first keys after the idle pause resume the suspended output.
    std::vector<Clock::time_point> resumed;
    const std::size_t before = played.size();
    sink.startRecording();
    wait(300);
    for (int i = 0; i < 3; ++i) {
        playAt(resumed);
        wait(150);
    }
    recording = sink.stopRecording();
    const Run resumeRun = match(
        recording, resumed, std::vector<SoundBuffer>(played.begin() + qsizetype(before), played.end()));
    std::printf("keysound-resume keys=3 first_ms=%.1f lost=%d\n",
        resumeRun.latencyMs.empty() ? -1.0 : resumeRun.latencyMs.front(), resumeRun.lost);
    return 0;
}
