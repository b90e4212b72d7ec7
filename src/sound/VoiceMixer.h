#pragma once

#include "SoundBuffer.h"

#include <cstdint>
#include <vector>

/// Mixes a fixed number of voices into mono float frames. A voice plays one buffer from its
/// start to its end at a gain; a new buffer on a busy voice cuts the old one off. The sum is
/// clamped to [-1, 1] only when converted, so that loud overlaps saturate instead of wrapping.
/// Runs on the audio thread; never allocates while mixing.
class VoiceMixer {
public:
    explicit VoiceMixer(int voiceCount);

    int voiceCount() const { return int(m_voices.size()); }
    void play(int voice, SoundBuffer buffer, float gain);
    void stop(int voice);
    void stopAll();
    /// True when no voice has frames left to play.
    bool isSilent() const;

    /// Writes the next `frames` mixed frames to `out` (silence where no voice plays).
    void mix(float *out, std::int64_t frames);
    /// Clamps and converts float frames to signed 16-bit.
    static void toInt16(const float *in, std::int16_t *out, std::int64_t frames);

private:
    struct Voice {
        SoundBuffer buffer;
        std::int64_t position = 0;
        float gain = 0;
    };
    std::vector<Voice> m_voices;
};
