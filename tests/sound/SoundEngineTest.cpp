/*
 * Exercises SoundEngine through a FakeAudioOutput that records each play, checking file naming per
 * sound set, one-time loading of a set, volume filtering and clamping, and which voice each stroke
 * kind lands on. Every test builds a fresh Engine, plays strokes, and then reads the engine's
 * counters or the fake's list of plays.
 */
#include "SoundEngine.h"

#include <gtest/gtest.h>

#include "FakeAudioOutput.h"

#include <QSet>
#include <QTemporaryDir>

#include <limits>

namespace {

struct Engine {
    // Kept as a raw pointer so tests can inspect the fake after the engine takes ownership; it is
    // declared before engine, so it already exists when engine is initialised.
    FakeAudioOutput *output = new FakeAudioOutput(30);
    SoundEngine engine {std::unique_ptr<AudioOutput>(output)};
};

TEST(SoundEngine, namesTheFilesOfEachSet)
{
    EXPECT_EQ(SoundEngine::fileName(QStringLiteral("key-2"), TypewriterSound::classic),
        QStringLiteral("key-2.wav"));
    EXPECT_EQ(SoundEngine::fileName(QStringLiteral("key-2"), TypewriterSound::soft),
        QStringLiteral("soft-key-2.wav"));
    EXPECT_EQ(SoundEngine::fileName(QStringLiteral("return"), TypewriterSound::electric),
        QStringLiteral("electric-return.wav"));
}

TEST(SoundEngine, everySetHasAllSixFilesAndOpensThemOnlyOnce)
{
    for (TypewriterSound set : allCases<TypewriterSound>()) {
        Engine e;
        EXPECT_TRUE(e.engine.play(StrokeKind::key, 1, set)) << rawValue(set).toStdString();
        // The count stays the same after prepare and a carriage stroke below, so the first play
        // loaded the whole set at once.
        EXPECT_EQ(e.engine.filesOpened(), 30);
        EXPECT_TRUE(e.engine.prepare(set));
        e.engine.play(StrokeKind::carriage, 1, set);
        EXPECT_EQ(e.engine.filesOpened(), 30);
    }
}

TEST(SoundEngine, playsNothingForAVolumeThatIsNotAPositiveNumberAndClampsAboveOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN is included because every comparison with it is false, so it has to be turned away on
    // its own.
    for (double volume : {0.0, -1.0, nan}) {
        Engine e;
        EXPECT_FALSE(e.engine.play(StrokeKind::key, volume, TypewriterSound::classic)) << volume;
        EXPECT_TRUE(e.output->plays.isEmpty());
    }
    Engine e;
    EXPECT_TRUE(e.engine.play(StrokeKind::key, 2, TypewriterSound::classic));
    // A volume of 2 reaches the output as gain 1.
    EXPECT_FLOAT_EQ(e.output->plays[0].gain, 1.0f);
}

TEST(SoundEngine, aSetWithoutFilesIsSilentAndNotLookedUpAgain)
{
    QTemporaryDir empty;
    Engine e;
    e.engine.setFolder(empty.path());
    EXPECT_FALSE(e.engine.play(StrokeKind::space, 1, TypewriterSound::office));
    const int opened = e.engine.filesOpened();
    // The second play and prepare open nothing more, so a set found empty is remembered as empty.
    EXPECT_FALSE(e.engine.play(StrokeKind::space, 1, TypewriterSound::office));
    EXPECT_FALSE(e.engine.prepare(TypewriterSound::office));
    EXPECT_EQ(e.engine.filesOpened(), opened);
    EXPECT_TRUE(e.output->plays.isEmpty());
}

TEST(SoundEngine, sixSpacesUseTheFivePlayersInTurnAndTheSixthCutsTheFirst)
{
    Engine e;
    for (int i = 0; i < 6; ++i)
        e.engine.play(StrokeKind::space, 1, TypewriterSound::classic);
    ASSERT_EQ(e.output->plays.size(), 6);
    QList<int> voices;
    for (const auto &play : e.output->plays)
        voices.append(play.voice);
    // Five spaces take voices 15 to 19 in turn; the sixth wraps to 15 and replaces what was
    // playing there.
    EXPECT_EQ(voices, (QList<int> {15, 16, 17, 18, 19, 15}));
}

TEST(SoundEngine, lettersAndNavigationTakeTheThreeKeySamples)
{
    Engine e;
    QSet<int> samples;
    // Sixty strokes give every one of the three key samples a chance to be picked.
    for (int i = 0; i < 60; ++i) {
        e.engine.play(i % 2 ? StrokeKind::key : StrokeKind::navigation, 1, TypewriterSound::portable);
        // Dividing a voice by playersPerSample gives the index of its sample.
        samples.insert(e.output->plays.last().voice / SoundEngine::playersPerSample);
    }
    EXPECT_EQ(samples, (QSet<int> {0, 1, 2}));
    e.engine.play(StrokeKind::erase, 1, TypewriterSound::portable);
    // Erase uses sample 5, outside the three key samples.
    EXPECT_EQ(e.output->plays.last().voice / SoundEngine::playersPerSample, 5);
    e.engine.stopPreview(); // nothing to stop: harmless
}

} // namespace
