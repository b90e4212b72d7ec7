#include "PushAudioOutput.h"

#include "private/AudioPump.h"

#include <QThread>

namespace {

constexpr qint64 retryIntervalMs = 250;

} // namespace

PushAudioOutput::PushAudioOutput(int voiceCount)
    : m_voiceCount(voiceCount)
    , m_thread(std::make_unique<QThread>())
    , m_pump(new AudioPump(voiceCount))
{
    m_thread->setObjectName(QStringLiteral("Wendle audio"));
    m_pump->moveToThread(m_thread.get());
    m_thread->start(QThread::TimeCriticalPriority);
}

PushAudioOutput::~PushAudioOutput()
{
    AudioPump *pump = m_pump;
    QMetaObject::invokeMethod(
        pump, [pump] { delete pump; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

bool PushAudioOutput::start()
{
    const int state = m_pump->state.load();
    if (state == AudioPump::running || state == AudioPump::starting)
        return true;
    if (state == AudioPump::unavailable) {
        // While the server is away every key looks for it, which costs one refused local
        // connection and wakes nothing; the first key after it returns opens the output and is
        // heard. A server that listens yet refuses us is asked again only now and then.
        if (!AudioPump::serverListens())
            return false;
        if (m_sinceOpen.isValid() && m_sinceOpen.elapsed() < retryIntervalMs)
            return false;
    }
    m_sinceOpen.start();
    m_pump->state = AudioPump::starting;
    QMetaObject::invokeMethod(m_pump, &AudioPump::open, Qt::QueuedConnection);
    return true;
}

bool PushAudioOutput::isRunning() const
{
    const int state = m_pump->state.load();
    return state == AudioPump::running || state == AudioPump::starting;
}

void PushAudioOutput::play(int voice, SoundBuffer buffer, float gain)
{
    m_pump->commands.push(AudioCommand {voice, std::move(buffer), gain});
}

void PushAudioOutput::stopVoices()
{
    m_pump->commands.push(AudioCommand {});
}

void PushAudioOutput::pause()
{
    const int state = m_pump->state.load();
    if (state != AudioPump::running && state != AudioPump::starting)
        return;
    m_pump->state = AudioPump::paused;
    QMetaObject::invokeMethod(m_pump, &AudioPump::suspend, Qt::QueuedConnection);
}

void PushAudioOutput::reset()
{
    m_pump->state = AudioPump::closed;
    QMetaObject::invokeMethod(m_pump, &AudioPump::close, Qt::QueuedConnection);
}
