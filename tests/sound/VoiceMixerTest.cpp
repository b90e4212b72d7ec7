/*
 * Tests VoiceMixer's summing of per-voice buffers at their gains, its clamping and its
 * float-to-int16 conversion, and the SpscQueue used to hand items from one thread to another.
 * Mixer tests queue buffers with play and read the result with mix.
 */
#include "VoiceMixer.h"

#include <gtest/gtest.h>

#include "private/SpscQueue.h"

#include <limits>
#include <thread>

namespace {

// A shared, immutable buffer of `frames` samples, all at `level`.
SoundBuffer constant(float level, std::size_t frames)
{
    return std::make_shared<const std::vector<float>>(frames, level);
}

TEST(VoiceMixer, sumsTheVoicesAtTheirGainsAndFallsSilentWhenTheyEnd)
{
    VoiceMixer mixer(8);
    mixer.play(0, constant(0.5f, 4), 0.5f);
    mixer.play(3, constant(-0.125f, 2), 1.0f);
    // Filled with 9 so the expectation shows that mix writes each frame rather than adding to it.
    std::vector<float> out(6, 9.0f);
    mixer.mix(out.data(), 6);
    // Voice 0 gives 0.5 × 0.5 = 0.25 for four frames and voice 3 adds −0.125 for two, so frames
    // 0–1 are 0.125, frames 2–3 are 0.25 and the rest are silence.
    EXPECT_EQ(out, (std::vector<float> {0.125f, 0.125f, 0.25f, 0.25f, 0, 0}));
    EXPECT_TRUE(mixer.isSilent());
}

TEST(VoiceMixer, aNewBufferOnABusyVoiceCutsTheOldOneOff)
{
    VoiceMixer mixer(2);
    mixer.play(1, constant(0.5f, 100), 1);
    std::vector<float> out(2);
    mixer.mix(out.data(), 2);
    mixer.play(1, constant(0.1f, 1), 1);
    mixer.mix(out.data(), 2);
    // Voice 1 still had 98 frames of 0.5 left; the new one-frame buffer replaces them, so no 0.5
    // remains in the output.
    EXPECT_EQ(out, (std::vector<float> {0.1f, 0}));
}

TEST(VoiceMixer, clampsGainsAndTheSumBeforeConverting)
{
    VoiceMixer mixer(8);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mixer.play(0, constant(0.8f, 1), 3.0f); // gain clamps to 1
    mixer.play(1, constant(0.8f, 1), 1.0f); // sum 1.6 saturates
    mixer.play(2, constant(0.8f, 1), nan); // a NaN gain is silence, not a poisoned mix
    mixer.play(9, constant(0.8f, 1), 1.0f); // no such voice
    float mixed = 0;
    mixer.mix(&mixed, 1);
    // Only voices 0 and 1 contribute, 0.8 + 0.8, and mix leaves the sum above 1 for toInt16 to
    // saturate.
    EXPECT_FLOAT_EQ(mixed, 1.6f);
    const float in[] = {mixed, -2.0f, 0.5f, nan};
    std::int16_t pcm[4];
    VoiceMixer::toInt16(in, pcm, 4);
    EXPECT_EQ(pcm[0], 32767);
    // Negative overflow saturates at −32767, not −32768.
    EXPECT_EQ(pcm[1], -32767);
    EXPECT_EQ(pcm[2], 16384);
    EXPECT_EQ(pcm[3], 0);
}

TEST(SpscQueue, refusesWhenFullAndHandsItemsOverInOrderAcrossThreads)
{
    SpscQueue<int, 4> small;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(small.push(i));
    EXPECT_FALSE(small.push(4));
    EXPECT_EQ(small.pop(), 0);

    SpscQueue<int, 64> queue;
    constexpr int count = 200000;
    // The consumer spins on pop and checks that items arrive in push order; a failed ASSERT only
    // leaves this lambda.
    std::thread consumer([&] {
        int expected = 0;
        while (expected < count) {
            if (std::optional<int> v = queue.pop()) {
                ASSERT_EQ(*v, expected);
                ++expected;
            }
        }
    });
    // The producer retries each push until the 64-slot queue has room.
    for (int i = 0; i < count;) {
        if (queue.push(i))
            ++i;
    }
    consumer.join();
    EXPECT_EQ(queue.pop(), std::nullopt);
}

} // namespace
