// The synthesised recordings as a listener would check them: every sample starts on the first
// frame of its range, nothing clips, the levels and the brightness of each set are as designed.
#include <gtest/gtest.h>

#include "RapworthSampleTable.h"
#include "SoundEngine.h"
#include "SoundFile.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

// Largest absolute value in the samples, or 0 for an empty one.
double peakOf(const std::vector<float> &x)
{
    double peak = 0;
    for (float v : x)
        peak = std::max(peak, double(std::abs(v)));
    return peak;
}

double dbfs(double peak)
{
    // A peak of 0.5 gives about -6.02 dBFS and a peak of 1 gives 0. A peak of 0 gives minus
    // infinity.
    return 20 * std::log10(peak);
}

// Magnitude-weighted mean frequency, as the generator measures it.
double spectralCentroid(const std::vector<float> &x)
{
    // Zero-pads to the next power of two, so 3000 frames become 4096, as the radix-2 transform
    // below needs.
    std::size_t n = 1;
    while (n < x.size())
        n <<= 1;
    std::vector<std::complex<double>> a(n);
    std::copy(x.begin(), x.end(), a.begin());
    // Bit-reversal permutation: j is kept as the bit-reversed form of i by adding one from the top
    // bit down, and each pair is swapped once.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Butterflies over blocks of doubling length, with the twiddle factor e^(-2πi/len) advancing
    // by one step for each k.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const auto w = std::polar(1.0, -2 * M_PI / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    double weighted = 0, total = 0;
    // Skips the DC and Nyquist bins. Bin k is taken as k·48000/n Hz, so with n = 4096 bin 256 is
    // 3000 Hz. An all-silent sample gives 0/0 here.
    for (std::size_t k = 1; k < n / 2; ++k) {
        weighted += std::abs(a[k]) * double(k) * 48000 / double(n);
        total += std::abs(a[k]);
    }
    return weighted / total;
}

// Each range is given as {low, high}, both inclusive, as the checks below use them.
struct SetCase {
    TypewriterSound set;
    double loudestDb[2]; // the loudest sample's peak lies in this range, dBFS
    double downCentroid[2]; // the mean spectral centroid of the down samples, Hz
};

TEST(Recording, samplesStartOnTheirRangeWithSilenceBetweenAndMeasureAsDesigned)
{
    const SetCase cases[] = {
        {TypewriterSound::classic, {-4, -2.5}, {2500, 4000}},
        {TypewriterSound::soft, {-7, -5}, {1000, 2000}},
    };
    for (const SetCase &c : cases) {
        SCOPED_TRACE(rawValue(c.set).toStdString());
        auto file = SoundFile::open(QStringLiteral(":/sounds/") + RapworthSampleTable::recordingName(c.set));
        ASSERT_TRUE(file);
        EXPECT_EQ(file->sampleRate(), 48000);
        EXPECT_EQ(file->channels(), 1);
        const SoundBuffer all = file->readAll();
        ASSERT_TRUE(all);

        // Marks every frame covered by some range, so that all the other frames can be required to
        // be exactly zero.
        std::vector<bool> inRange(all->size(), false);
        double loudest = 0, centroids = 0;
        int downs = 0;
        for (int kind = 0; kind < rapworthSampleKindCount; ++kind) {
            for (const RapworthFrameRange &r : RapworthSampleTable::ranges(c.set, RapworthSampleKind(kind))) {
                // Checked before the fill and the copy so that neither runs past the end of the
                // recording.
                ASSERT_LE(r.start + r.length, std::int64_t(all->size()));
                std::fill(inRange.begin() + r.start, inRange.begin() + r.start + r.length, true);
                // A first frame above 0.01 means the strike begins on the range's first frame
                // rather than after leading silence.
                EXPECT_GT(std::abs((*all)[std::size_t(r.start)]), 0.01f)
                    << "onset on the first frame, " << r.start;
                const std::vector<float> sample(all->begin() + r.start, all->begin() + r.start + r.length);
                loudest = std::max(loudest, peakOf(sample));
                if (RapworthSampleKind(kind) == RapworthSampleKind::down) {
                    centroids += spectralCentroid(sample);
                    ++downs;
                }
            }
        }
        for (std::size_t i = 0; i < all->size(); ++i) {
            if (!inRange[i]) {
                ASSERT_EQ((*all)[i], 0.0f) << "frame " << i << " lies between samples";
            }
        }
        EXPECT_GE(dbfs(loudest), c.loudestDb[0]);
        EXPECT_LE(dbfs(loudest), c.loudestDb[1]);
        // The mean over the down samples only; the other kinds add to `loudest` but not to the
        // centroid.
        const double centroid = centroids / downs;
        EXPECT_GE(centroid, c.downCentroid[0]);
        EXPECT_LE(centroid, c.downCentroid[1]);
    }
}

TEST(Recording, everyStrokeFileIsShortMonoAt48kHzAndNeverClips)
{
    // Every set paired with every stroke name must open as a mono 48 kHz file no longer than a
    // second. Its peak must lie between -8 and -2.5 dBFS, and its first frame must already be
    // audible.
    for (TypewriterSound set : allCases<TypewriterSound>()) {
        for (const QString &sample : SoundEngine::sampleNames()) {
            const QString name = SoundEngine::fileName(sample, set);
            auto file = SoundFile::open(QStringLiteral(":/sounds/") + name);
            ASSERT_TRUE(file) << name.toStdString();
            EXPECT_EQ(file->sampleRate(), 48000);
            EXPECT_EQ(file->channels(), 1);
            EXPECT_LE(file->frames(), 48000) << "at most a second";
            const SoundBuffer frames = file->readAll();
            ASSERT_TRUE(frames);
            const double peak = dbfs(peakOf(*frames));
            EXPECT_LE(peak, -2.5) << name.toStdString();
            EXPECT_GE(peak, -8.0) << name.toStdString();
            EXPECT_GT(std::abs(frames->front()), 0.01f) << name.toStdString() << " starts with its strike";
        }
    }
}

} // namespace
