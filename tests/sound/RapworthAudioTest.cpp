/*
 * Checks `RapworthAudio` against a `FakeAudioOutput` that it owns, reading the fake's counters and
 * recorded plays after each call. The tests cover how plays rotate through voices and through each
 * kind's samples, and how the kind is chosen from key, phase and set. They also cover how volume
 * becomes gain and how the idle timer pauses and the next key reopens. Further tests cover
 * previews, password fields and recordings that are missing or malformed. Timed behaviour is
 * driven through `QTest::qWait` and the `QTRY_` macros, which run the event loop.
 */
#include "RapworthAudio.h"

#include <gtest/gtest.h>

#include "FakeAudioOutput.h"
#include "RapworthSampleTable.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <limits>

namespace {

InkKeyEvent down(int key)
{
    return {InkKeyEvent::Phase::down, key};
}

InkKeyEvent up(int key)
{
    return {InkKeyEvent::Phase::up, key};
}

struct Sampler {
    // `output` must be declared before `audio`, because members are initialised in declaration
    // order and `audio`'s initialiser takes this pointer. `audio` owns the fake through the
    // `unique_ptr`, so `output` stays valid exactly as long as the `Sampler` does.
    FakeAudioOutput *output = new FakeAudioOutput;
    RapworthAudio audio {std::unique_ptr<AudioOutput>(output)};
};

// Which kind of the set's bank a played buffer came from.
int kindOf(RapworthAudio &audio, TypewriterSound set, const SoundBuffer &buffer)
{
    // Looks in each kind's bank of the given set in turn and returns the first kind that holds the
    // buffer, or -1 if no bank holds it.
    for (int kind = 0; kind < rapworthSampleKindCount; ++kind) {
        if (audio.samples(set, RapworthSampleKind(kind)).contains(buffer))
            return kind;
    }
    return -1;
}

TEST(RapworthAudio, loadsEveryRangeOfTheShippedRecordings)
{
    Sampler s;
    for (TypewriterSound set : {TypewriterSound::classic, TypewriterSound::soft}) {
        for (int kind = 0; kind < rapworthSampleKindCount; ++kind) {
            const auto &ranges = RapworthSampleTable::ranges(set, RapworthSampleKind(kind));
            const auto &samples = s.audio.samples(set, RapworthSampleKind(kind));
            // Each kind must have one loaded sample per table range, and each sample must be
            // exactly as long as its range.
            ASSERT_EQ(samples.size(), ranges.size()) << rawValue(set).toStdString() << " kind " << kind;
            for (int i = 0; i < ranges.size(); ++i)
                EXPECT_EQ(std::int64_t(samples[i]->size()), ranges[i].length);
        }
    }
}

// The fake defaults to 8 voices, so play i goes to voice i % 8 and the ninth play (i = 8) goes
// back to voice 0.
TEST(RapworthAudio, ninePlaysTakeTheEightVoicesInTurnAndReuseTheFirst)
{
    Sampler s;
    for (int i = 0; i < 9; ++i)
        s.audio.play(down(Qt::Key_A), TypewriterSound::classic, 1);
    ASSERT_EQ(s.output->plays.size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(s.output->plays[i].voice, i % 8);
    EXPECT_EQ(s.output->starts, 1) << "the output opens once and stays open";
}

TEST(RapworthAudio, takesTheSamplesOfEachKindInTurn)
{
    Sampler s;
    const auto &downs = s.audio.samples(TypewriterSound::classic, RapworthSampleKind::down);
    const auto &heavies = s.audio.samples(TypewriterSound::classic, RapworthSampleKind::heavy);
    // Interleaved kinds keep their own positions; each wraps after its last sample.
    QList<SoundBuffer> expected;
    // Downs and heavies alternate, yet each kind keeps its own position: with a bank of 4, the
    // fifth play of that kind uses sample 0 again.
    for (int i = 0; i < 10; ++i) {
        s.audio.play(down(Qt::Key_A), TypewriterSound::classic, 1);
        expected.append(downs[i % downs.size()]);
        s.audio.play(down(Qt::Key_Space), TypewriterSound::classic, 1);
        expected.append(heavies[i % heavies.size()]);
    }
    ASSERT_EQ(s.output->plays.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(s.output->plays[i].buffer, expected[i]) << "play " << i;
}

// Each case names the kind that should play, or -1 for silence. A lone Shift still plays a down
// here, and a release in the soft set plays nothing.
TEST(RapworthAudio, choosesTheKindByKeyPhaseAndSet)
{
    struct Case {
        InkKeyEvent event;
        TypewriterSound set;
        int kind; // -1: nothing plays
    };
    // Kinds are held as ints so they compare directly with `kindOf`'s result.
    const int d = int(RapworthSampleKind::down), h = int(RapworthSampleKind::heavy),
              u = int(RapworthSampleKind::up);
    const Case cases[] = {
        {down(Qt::Key_A), TypewriterSound::classic, d},
        {down(Qt::Key_Shift), TypewriterSound::classic, d}, // the filter upstream drops lone modifiers
        {down(Qt::Key_Left), TypewriterSound::soft, d},
        {down(Qt::Key_Return), TypewriterSound::classic, h},
        {down(Qt::Key_Enter), TypewriterSound::classic, h},
        {down(Qt::Key_Space), TypewriterSound::soft, h},
        {down(Qt::Key_Backspace), TypewriterSound::classic, h},
        {down(Qt::Key_Delete), TypewriterSound::soft, h},
        {up(Qt::Key_A), TypewriterSound::classic, u},
        {up(Qt::Key_Return), TypewriterSound::classic, u},
        {up(Qt::Key_A), TypewriterSound::soft, -1},
    };
    // A fresh `Sampler` for each case keeps voice and sample positions from carrying over between
    // cases.
    for (const Case &c : cases) {
        Sampler s;
        s.audio.play(c.event, c.set, 1);
        if (c.kind < 0) {
            EXPECT_TRUE(s.output->plays.isEmpty()) << c.event.key;
            continue;
        }
        ASSERT_EQ(s.output->plays.size(), 1) << c.event.key;
        EXPECT_EQ(kindOf(s.audio, c.set, s.output->plays[0].buffer), c.kind) << c.event.key;
    }
}

// For these sets no key plays anything, and the output is never even started.
TEST(RapworthAudio, theSetsWithoutRecordingsStaySilentAndNeverOpenTheOutput)
{
    for (TypewriterSound set : {TypewriterSound::crisp, TypewriterSound::portable, TypewriterSound::office,
             TypewriterSound::electric}) {
        Sampler s;
        s.audio.play(down(Qt::Key_A), set, 1);
        s.audio.play(down(Qt::Key_Return), set, 1);
        s.audio.play(up(Qt::Key_A), set, 1);
        EXPECT_TRUE(s.output->plays.isEmpty()) << rawValue(set).toStdString();
        EXPECT_EQ(s.output->starts, 0);
    }
}

TEST(RapworthAudio, gainIsTheSquareOfTheClampedVolume)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Gain is the volume clamped to [0, 1] and then squared, so 0.5 gives 0.25 and 2 gives 1. Both
    // NaN and +infinity give 0, not 1.
    const std::pair<double, float> cases[] = {{0.5, 0.25f}, {1, 1}, {0, 0}, {-1, 0}, {2, 1}, {nan, 0},
        {std::numeric_limits<double>::infinity(), 0}};
    for (auto [volume, gain] : cases) {
        Sampler s;
        s.audio.play(down(Qt::Key_A), TypewriterSound::classic, volume);
        ASSERT_EQ(s.output->plays.size(), 1);
        EXPECT_FLOAT_EQ(s.output->plays[0].gain, gain) << volume;
    }
}

// With a 40 ms interval, the second key at about 20 ms restarts the wait, so no pause can come
// before about 60 ms, and none has come at 45 ms. The wait then ends in one pause that also stops
// the voices. The next key starts the output a second time and plays.
TEST(RapworthAudio, pausesAfterTheIdleTimeAndResumesOnTheNextKey)
{
    Sampler s;
    s.audio.setIdlePauseInterval(40);
    s.audio.play(down(Qt::Key_A), TypewriterSound::classic, 1);
    EXPECT_TRUE(s.audio.isIdlePauseScheduled());
    QTest::qWait(20);
    s.audio.play(down(Qt::Key_B), TypewriterSound::classic, 1); // typing restarts the wait
    QTest::qWait(25);
    EXPECT_EQ(s.output->pauses, 0);
    QTRY_COMPARE_WITH_TIMEOUT(s.output->pauses, 1, 1000);
    EXPECT_GE(s.output->voiceStops, 1);
    EXPECT_FALSE(s.output->isRunning());

    s.audio.play(down(Qt::Key_C), TypewriterSound::classic, 1);
    EXPECT_EQ(s.output->starts, 2);
    EXPECT_EQ(s.output->plays.size(), 3);
}

// Warming up starts the output without playing anything, and the idle timer then pauses it as it
// would after a key.
TEST(RapworthAudio, warmingUpOpensTheOutputAndPausesItWhenNoKeyFollows)
{
    Sampler s;
    s.audio.setIdlePauseInterval(30);
    s.audio.warmUp();
    EXPECT_TRUE(s.output->isRunning());
    EXPECT_TRUE(s.output->plays.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(s.output->pauses, 1, 1000);
}

// A start that fails drops that key rather than queueing it, and the next key calls start again.
TEST(RapworthAudio, anOutputThatCannotOpenSilencesTheKeyAndIsTriedAgain)
{
    Sampler s;
    s.output->available = false;
    s.audio.play(down(Qt::Key_A), TypewriterSound::classic, 1);
    EXPECT_TRUE(s.output->plays.isEmpty());
    s.output->available = true;
    s.audio.play(down(Qt::Key_B), TypewriterSound::classic, 1);
    EXPECT_EQ(s.output->plays.size(), 1);
}

// The reset closes the output and cancels the idle wait. The next key opens it again and plays on
// voice 0, where it would otherwise have used voice 2.
TEST(RapworthAudio, aConfigurationChangeStartsTheVoicesAgainFromTheFirst)
{
    Sampler s;
    s.audio.play(down(Qt::Key_A), TypewriterSound::classic, 1);
    s.audio.play(down(Qt::Key_B), TypewriterSound::classic, 1);
    s.audio.handleConfigurationChange();
    EXPECT_EQ(s.output->resets, 1);
    EXPECT_FALSE(s.audio.isIdlePauseScheduled());
    s.audio.play(down(Qt::Key_C), TypewriterSound::classic, 1);
    EXPECT_EQ(s.output->starts, 2);
    EXPECT_EQ(s.output->plays.last().voice, 0);
}

// A preview at volume 0.5 plays every stroke at gain 0.25, by the square rule. Classic follows
// each stroke with its release and soft does not.
TEST(RapworthAudio, previewPlaysThreeDownsAndAHeavyWithReleasesOnlyForClassic)
{
    const int d = int(RapworthSampleKind::down), h = int(RapworthSampleKind::heavy),
              u = int(RapworthSampleKind::up);
    const std::pair<TypewriterSound, QList<int>> cases[] = {
        {TypewriterSound::classic, {d, u, d, u, d, u, h, u}},
        {TypewriterSound::soft, {d, d, d, h}},
    };
    for (const auto &[set, kinds] : cases) {
        Sampler s;
        QElapsedTimer clock;
        clock.start();
        s.audio.preview(set, 0.5);
        EXPECT_TRUE(s.audio.isPreviewing());
        // The preview's strokes are timed, so this waits with the event loop running until it
        // ends, for up to 3 s.
        QTRY_VERIFY_WITH_TIMEOUT(!s.audio.isPreviewing(), 3000);
        // Four strokes of 190 ms (classic) or 120 ms (others) each.
        EXPECT_GE(clock.elapsed(), set == TypewriterSound::classic ? 4 * 190 : 4 * 120);
        QList<int> played;
        for (const auto &play : s.output->plays) {
            played.append(kindOf(s.audio, set, play.buffer));
            EXPECT_FLOAT_EQ(play.gain, 0.25f);
        }
        EXPECT_EQ(played, kinds);
        EXPECT_EQ(s.output->pauses, 2) << "stopped before, paused after";
        EXPECT_FALSE(s.audio.isIdlePauseScheduled()) << "a preview does not start the idle wait";
    }
}

// The preview plays its first stroke at once. A key then stops the voices, ends the preview, plays
// its own heavy sample and starts the idle wait that the preview did not start. The 400 ms wait
// shows that no later preview stroke follows.
TEST(RapworthAudio, aKeyDuringAPreviewCancelsItAndPlaysNormally)
{
    Sampler s;
    s.audio.preview(TypewriterSound::classic, 1);
    ASSERT_EQ(s.output->plays.size(), 1);
    const int stopsBefore = s.output->voiceStops;
    s.audio.play(down(Qt::Key_Return), TypewriterSound::classic, 1);
    EXPECT_FALSE(s.audio.isPreviewing());
    EXPECT_GT(s.output->voiceStops, stopsBefore);
    ASSERT_EQ(s.output->plays.size(), 2);
    EXPECT_EQ(
        kindOf(s.audio, TypewriterSound::classic, s.output->plays[1].buffer), int(RapworthSampleKind::heavy));
    EXPECT_TRUE(s.audio.isIdlePauseScheduled());
    QTest::qWait(400);
    EXPECT_EQ(s.output->plays.size(), 2) << "the preview plays nothing more";
}

// Only the preview's first stroke is ever played. Calling `stopPreview` again afterwards must not
// fail.
TEST(RapworthAudio, stopAllEndsAPreviewAndPausesTheOutput)
{
    Sampler s;
    s.audio.preview(TypewriterSound::soft, 1);
    s.audio.stopAll();
    EXPECT_FALSE(s.audio.isPreviewing());
    EXPECT_FALSE(s.output->isRunning());
    QTest::qWait(300);
    EXPECT_EQ(s.output->plays.size(), 1);
    s.audio.stopPreview(); // harmless when none runs
}

// The field must really hold the focus before the key, and showing and activating the window take
// effect asynchronously. Switching the same focused field back to normal echo lets sound through
// again.
TEST(RapworthAudio, isSilentWhileAPasswordFieldHasTheFocus)
{
    Sampler s;
    QLineEdit field;
    field.setEchoMode(QLineEdit::Password);
    field.show();
    field.activateWindow();
    field.setFocus();
    QTRY_VERIFY(field.hasFocus());
    s.audio.play(down(Qt::Key_A), TypewriterSound::classic, 1);
    EXPECT_TRUE(s.output->plays.isEmpty());
    field.setEchoMode(QLineEdit::Normal);
    s.audio.play(down(Qt::Key_A), TypewriterSound::classic, 1);
    EXPECT_EQ(s.output->plays.size(), 1);
}

// Writes a recording with `frames` frames of a constant non-zero level.
void writeRecording(const QString &path, int rate, int channels, sf_count_t frames)
{
    // Writes a 16-bit CAF file at the given rate and channel count, with every interleaved value
    // at 0.25. A constant level lets a test check that a kept sample's last frame is still at full
    // level.
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> data(std::size_t(frames * channels), 0.25f);
    sf_writef_float(file, data.data(), frames);
    sf_close(file);
}

// A missing file, a 44.1 kHz file, a stereo file or a cut-short file empties the classic bank. A
// file of 30000 frames keeps only the downs whose ranges end inside it (five) and drops every
// heavy and up. Return presses then play nothing, because the heavy bank is empty in every case.
TEST(RapworthAudio, aBadRecordingGivesAnEmptyBankOrDropsOnlyTheSamplesItLacks)
{
    struct Case {
        const char *what;
        int rate;
        int channels;
        sf_count_t frames;
        qint64 truncateTo; // bytes; 0 keeps the file whole
        int downs, heavies, ups;
    };
    const Case cases[] = {
        {"missing", 0, 0, 0, 0, 0, 0, 0}, {"44.1 kHz", 44100, 1, 100000, 0, 0, 0, 0},
        {"stereo", 48000, 2, 100000, 0, 0, 0, 0},
        {"ranges past the end", 48000, 1, 30000, 0, 5, 0, 0}, // the fifth down ends at 29007
        {"truncated", 48000, 1, 100000, 60000, 0, 0, 0}, // libsndfile refuses a CAF cut short
    };
    for (const Case &c : cases) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("rapworth-classic.caf"));
        // A rate of 0 writes no file, which gives the missing case.
        if (c.rate) {
            writeRecording(path, c.rate, c.channels, c.frames);
            if (c.truncateTo)
                QFile::resize(path, c.truncateTo);
        }
        Sampler s;
        // The classic counts checked below come from the file in this folder.
        s.audio.setRecordingFolder(folder.path());
        EXPECT_EQ(s.audio.samples(TypewriterSound::classic, RapworthSampleKind::down).size(), c.downs)
            << c.what;
        EXPECT_EQ(s.audio.samples(TypewriterSound::classic, RapworthSampleKind::heavy).size(), c.heavies)
            << c.what;
        EXPECT_EQ(s.audio.samples(TypewriterSound::classic, RapworthSampleKind::up).size(), c.ups) << c.what;
        for (int i = 0; i < 3; ++i)
            s.audio.play(down(Qt::Key_Return), TypewriterSound::classic, 1);
        EXPECT_TRUE(s.output->plays.isEmpty()) << c.what;
        // A kept sample ends at the written level, so none of them was cut off partway.
        for (const SoundBuffer &b : s.audio.samples(TypewriterSound::classic, RapworthSampleKind::down))
            EXPECT_FLOAT_EQ(b->back(), 0.25f) << c.what << ": a kept sample is whole";
    }
}

} // namespace
