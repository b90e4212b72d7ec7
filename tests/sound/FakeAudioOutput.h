/*
 * Stands in for the audio output so tests can see what the sound code asked for without making any
 * sound. It counts each start, pause, reset and voice stop, and it records every play with its
 * voice, buffer and gain. The public `available` field decides whether `start` succeeds. `running`
 * follows that result, and both `pause` and `reset` clear it.
 */
#pragma once

#include "AudioOutput.h"

#include <QList>

/// Records what the sound code asks of its output, instead of playing it.
class FakeAudioOutput : public AudioOutput {
public:
    struct Play {
        int voice;
        SoundBuffer buffer;
        float gain;
    };

    explicit FakeAudioOutput(int voices = 8)
        : voices(voices)
    {
    }

    int voiceCount() const override { return voices; }
    bool start() override
    {
        ++starts;
        // A failed start leaves the output not running, so the next caller sees it still closed
        // and can try again.
        running = available;
        return available;
    }
    bool isRunning() const override { return running; }
    void play(int voice, SoundBuffer buffer, float gain) override { plays.append({voice, buffer, gain}); }
    void stopVoices() override { ++voiceStops; }
    void pause() override
    {
        ++pauses;
        running = false;
    }
    void reset() override
    {
        ++resets;
        running = false;
    }

    int voices;
    bool available = true;
    bool running = false;
    int starts = 0;
    int voiceStops = 0;
    int pauses = 0;
    int resets = 0;
    QList<Play> plays;
};
