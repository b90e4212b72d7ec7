/*
 * Holds one playback slot per voice. play restarts a slot with a new buffer and gain, mix adds
 * each slot's next frames into the output and empties slots that reach their end, and toInt16
 * clamps and converts the sum afterwards.
 */
#include "VoiceMixer.h"

#include <algorithm>
#include <cmath>

VoiceMixer::VoiceMixer(int voiceCount)
    : m_voices(std::size_t(std::max(voiceCount, 1)))
{
}

void VoiceMixer::play(int voice, SoundBuffer buffer, float gain)
{
    // Voice numbers out of range are ignored.
    if (voice < 0 || voice >= voiceCount())
        return;
    Voice &v = m_voices[std::size_t(voice)];
    v.buffer = std::move(buffer);
    v.position = 0;
    // NaN or infinite gain becomes silence; any other gain is clamped to [0, 1].
    v.gain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
}

void VoiceMixer::stop(int voice)
{
    if (voice >= 0 && voice < voiceCount())
        m_voices[std::size_t(voice)] = Voice {};
}

void VoiceMixer::stopAll()
{
    for (Voice &v : m_voices)
        v = Voice {};
}

bool VoiceMixer::isSilent() const
{
    return std::none_of(m_voices.begin(), m_voices.end(),
        [](const Voice &v) { return v.buffer && v.position < std::int64_t(v.buffer->size()); });
}

void VoiceMixer::mix(float *out, std::int64_t frames)
{
    std::fill(out, out + frames, 0.0f);
    for (Voice &v : m_voices) {
        if (!v.buffer)
            continue;
        const std::int64_t left = std::int64_t(v.buffer->size()) - v.position;
        // A voice nearer its end than the chunk adds only its remaining frames; the rest of out
        // keeps the other voices' sum.
        const std::int64_t n = std::min(left, frames);
        const float *source = v.buffer->data() + v.position;
        for (std::int64_t i = 0; i < n; ++i)
            out[i] += source[i] * v.gain;
        v.position += n;
        if (v.position >= std::int64_t(v.buffer->size()))
            v = Voice {}; // released here, on the audio thread, only when the loader still holds it
    }
}

void VoiceMixer::toInt16(const float *in, std::int16_t *out, std::int64_t frames)
{
    for (std::int64_t i = 0; i < frames; ++i) {
        const float x = std::isfinite(in[i]) ? std::clamp(in[i], -1.0f, 1.0f) : 0.0f;
        // With the clamp, 1.0 becomes 32767 and -1.0 becomes -32767; NaN and infinities write 0.
        out[i] = std::int16_t(std::lround(x * 32767.0f));
    }
}
