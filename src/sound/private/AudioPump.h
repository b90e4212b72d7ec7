#pragma once

#include "SoundBuffer.h"
#include "SpscQueue.h"
#include "VoiceMixer.h"

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <vector>

class QTimer;
struct pa_simple;

/// What the GUI thread asks of the audio thread; `voice` < 0 stops every voice.
struct AudioCommand {
    int voice = -1;
    SoundBuffer buffer;
    float gain = 0;
};

/// Lives on the audio thread: owns the connection to the PulseAudio (or PipeWire) server, one
/// playback stream of 48 kHz mono 16-bit, and the mixer, and keeps the server's small buffer
/// topped up with mixed frames, silence included, so that a new voice starts at most one buffer
/// after it is posted. Any failure closes the connection; the next open connects anew.
class AudioPump : public QObject {
    Q_OBJECT
public:
    enum State { closed, starting, running, paused, unavailable };

    explicit AudioPump(int voiceCount);
    ~AudioPump() override;

    SpscQueue<AudioCommand, 256> commands;
    std::atomic<int> state {closed};

    /// Whether the PulseAudio (or PipeWire) server's socket accepts a connection; never waits. A
    /// server we cannot find that way (a network address) is assumed to be there.
    static bool serverListens();

    // Called on the audio thread only, through queued invocations.
    Q_INVOKABLE void open();
    Q_INVOKABLE void suspend();
    Q_INVOKABLE void close();

private:
    void pump();
    void drainCommands();
    void fail();

    VoiceMixer m_mixer;
    pa_simple *m_stream = nullptr;
    QTimer *m_timer = nullptr;
    std::vector<float> m_mix;
    std::vector<std::int16_t> m_pcm;
};
