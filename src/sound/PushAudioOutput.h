#pragma once

#include "AudioOutput.h"

#include <QElapsedTimer>

#include <memory>

class AudioPump;
class QThread;

/// The real output: a voice mixer on an audio thread of its own, feeding one PulseAudio stream
/// (libpulse; PipeWire serves it too). The GUI thread only posts commands through a lock-free queue (and
/// wakes the thread when it was paused or closed), so a stalled GUI never delays a sound and a keystroke
/// never waits. With no sound server it stays silent and tries again on the next key; a server that dies is
/// connected to again once it is back.
class PushAudioOutput : public AudioOutput {
public:
    explicit PushAudioOutput(int voiceCount);
    ~PushAudioOutput() override;

    int voiceCount() const override { return m_voiceCount; }
    bool start() override;
    bool isRunning() const override;
    void play(int voice, SoundBuffer buffer, float gain) override;
    void stopVoices() override;
    void pause() override;
    void reset() override;

private:
    int m_voiceCount;
    std::unique_ptr<QThread> m_thread;
    AudioPump *m_pump = nullptr;
    QElapsedTimer m_sinceOpen;
};
