#pragma once

#include "SoundBuffer.h"

/// Where the key sounds go: a fixed number of voices, each playing one buffer at a time. All
/// calls come from the GUI thread and must return at once; none may wait on audio.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    virtual int voiceCount() const = 0;
    /// Opens the output, or resumes it after a pause. False when it cannot play now (no sound
    /// server, no device); the caller stays silent and tries again on a later key.
    virtual bool start() = 0;
    virtual bool isRunning() const = 0;
    /// Plays `buffer` on `voice` at `gain` (0...1), cutting off what that voice still played.
    virtual void play(int voice, SoundBuffer buffer, float gain) = 0;
    virtual void stopVoices() = 0;
    /// Stops feeding the device until the next start, so that an idle output costs nothing.
    virtual void pause() = 0;
    /// Closes the output (the device changed); the next start opens it anew.
    virtual void reset() = 0;
};
