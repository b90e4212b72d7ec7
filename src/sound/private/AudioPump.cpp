#include "AudioPump.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QTimer>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int rate = 48000;
// About 10 ms in the sink: the latency of a key, and the reserve against the audio thread
// being late. Pulse measured 6-8 ms from play to the monitor at this size.
constexpr int bufferFrames = rate / 100;
// How often the sink is topped up; well under the buffer so that it never runs dry.
constexpr int pumpIntervalMs = 2;

// Whether the PulseAudio (or PipeWire) server's socket accepts a connection. A server we cannot
// find that way (a network address) is assumed to be there.
bool soundServerListens()
{
    QByteArray path = qgetenv("PULSE_SERVER");
    if (path.startsWith("unix:"))
        path = path.mid(5);
    else if (!path.isEmpty())
        return true;
    if (path.isEmpty()) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return true;
        path = runtime + "/pulse/native";
    }
    sockaddr_un address {};
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return true;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    const bool listens = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return listens;
}

} // namespace

AudioPump::AudioPump(int voiceCount)
    : m_mixer(voiceCount)
    , m_mix(bufferFrames * 4)
    , m_pcm(bufferFrames * 4)
{
}

AudioPump::~AudioPump()
{
    close();
}

void AudioPump::open()
{
    if (m_sink && m_sink->state() == QAudio::SuspendedState) {
        m_sink->resume();
        m_timer->start();
        state = running;
        return;
    }
    if (m_sink) {
        state = running;
        return;
    }
    // Qt 6.4's PulseAudio back-end gives up for good after one failed connection attempt: ask it
    // only when a server is there to answer.
    if (!soundServerListens()) {
        fail();
        return;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isNull() || !device.isFormatSupported(format)) {
        fail();
        return;
    }
    m_sink = new QAudioSink(device, format, this);
    m_sink->setBufferSize(qsizetype(bufferFrames * sizeof(std::int16_t)));
    m_device = m_sink->start();
    if (!m_device || m_sink->error() != QAudio::NoError) {
        fail();
        return;
    }
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setInterval(pumpIntervalMs);
        connect(m_timer, &QTimer::timeout, this, &AudioPump::pump);
    }
    m_timer->start();
    state = running;
    pump();
}

void AudioPump::suspend()
{
    drainCommands();
    m_mixer.stopAll();
    if (m_timer)
        m_timer->stop();
    if (m_sink && m_sink->state() != QAudio::StoppedState) {
        m_sink->suspend();
        state = paused;
    } else {
        close();
    }
}

void AudioPump::close()
{
    if (m_timer)
        m_timer->stop();
    if (m_sink) {
        m_sink->stop();
        delete m_sink;
    }
    m_sink = nullptr;
    m_device = nullptr;
    m_mixer.stopAll();
    drainCommands();
    m_mixer.stopAll();
    state = closed;
}

void AudioPump::fail()
{
    close();
    state = unavailable;
}

void AudioPump::drainCommands()
{
    while (std::optional<AudioCommand> command = commands.pop()) {
        if (command->voice < 0)
            m_mixer.stopAll();
        else
            m_mixer.play(command->voice, std::move(command->buffer), command->gain);
    }
}

void AudioPump::pump()
{
    drainCommands();
    if (!m_sink)
        return;
    // The server went away (killed, restarted): close, and let the next key open again.
    if (m_sink->error() == QAudio::FatalError || m_sink->error() == QAudio::OpenError
        || m_sink->state() == QAudio::StoppedState) {
        fail();
        return;
    }
    qsizetype frames = m_sink->bytesFree() / qsizetype(sizeof(std::int16_t));
    frames = std::min<qsizetype>(frames, qsizetype(m_mix.size()));
    if (frames <= 0)
        return;
    m_mixer.mix(m_mix.data(), frames);
    VoiceMixer::toInt16(m_mix.data(), m_pcm.data(), frames);
    m_device->write(reinterpret_cast<const char *>(m_pcm.data()), frames * qsizetype(sizeof(std::int16_t)));
}
