#include "AudioPump.h"

#include <QTimer>

#include <cerrno>
#include <cstring>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int rate = 48000;
// About 10 ms queued at the server: the latency of a key, and the reserve against the audio
// thread being late.
constexpr int bufferFrames = rate / 100;
// Mixed and written at a time. The write waits while the server's buffer is full, which paces
// the pump; a key posted meanwhile starts with the next chunk.
constexpr int chunkFrames = rate / 500;
constexpr std::uint32_t bytesOf(int frames)
{
    return std::uint32_t(frames) * sizeof(std::int16_t);
}

} // namespace

bool AudioPump::serverListens()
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
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return true;
    // A full backlog (EAGAIN) is a server that is there but busy.
    const bool listens
        = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 || errno == EAGAIN;
    ::close(fd);
    return listens;
}

AudioPump::AudioPump(int voiceCount)
    : m_mixer(voiceCount)
    , m_mix(chunkFrames)
    , m_pcm(chunkFrames)
{
}

AudioPump::~AudioPump()
{
    close();
}

void AudioPump::open()
{
    if (m_stream) {
        if (!m_timer->isActive())
            m_timer->start();
        state = running;
        return;
    }
    // Without a listening server the connection would only fail, later: answer at once.
    if (!serverListens()) {
        fail();
        return;
    }
    const pa_sample_spec format {PA_SAMPLE_S16LE, rate, 1};
    pa_buffer_attr attributes {};
    attributes.maxlength = std::uint32_t(-1);
    attributes.tlength = bytesOf(bufferFrames);
    attributes.prebuf = std::uint32_t(-1);
    attributes.minreq = bytesOf(chunkFrames);
    attributes.fragsize = std::uint32_t(-1);
    int error = 0;
    m_stream = pa_simple_new(
        nullptr, "Wendle", PA_STREAM_PLAYBACK, nullptr, "Key sounds", &format, nullptr, &attributes, &error);
    if (!m_stream) {
        fail();
        return;
    }
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(0);
        connect(m_timer, &QTimer::timeout, this, &AudioPump::pump);
    }
    m_timer->start();
    state = running;
}

void AudioPump::suspend()
{
    drainCommands();
    m_mixer.stopAll();
    if (m_timer)
        m_timer->stop();
    // The stream stays connected and simply runs dry: the server plays nothing and asks nothing
    // of us until the next key writes again.
    state = m_stream ? paused : closed;
}

void AudioPump::close()
{
    if (m_timer)
        m_timer->stop();
    if (m_stream)
        pa_simple_free(m_stream);
    m_stream = nullptr;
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
    if (!m_stream)
        return;
    m_mixer.mix(m_mix.data(), chunkFrames);
    VoiceMixer::toInt16(m_mix.data(), m_pcm.data(), chunkFrames);
    int error = 0;
    if (pa_simple_write(m_stream, m_pcm.data(), bytesOf(chunkFrames), &error) < 0) {
        // The server went away (killed, restarted): drop the connection and connect again at
        // once should it already be back, else on a later key. The voices play on from where
        // they were, so the key that found the server gone is still heard if it is back.
        qInfo("Key sounds: lost the sound server: %s", pa_strerror(error));
        pa_simple_free(m_stream);
        m_stream = nullptr;
        open();
    }
}
