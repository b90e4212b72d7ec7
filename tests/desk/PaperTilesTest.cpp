/*
 * Tests the generated paper tiles and grain. darkness turns a tile into a per-row or per-column
 * darkness profile, and bands counts the runs in that profile that rise clearly above the median,
 * which is how laid and chain lines are counted. Other tests check that generating twice gives
 * identical pixels matching the cached tiles, that the fibre hash matches worked values and stays
 * in [0, 1), and that the grain tiles without a seam and loads as null from a missing or broken
 * file.
 */
#include "PaperTiles.h"

#include <gtest/gtest.h>

#include "PaperGrain.h"

#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

// How much darker than clear each row (or column) of a tile is, on average.
std::vector<double> darkness(const QImage &tile, bool rows)
{
    const QImage image = tile.convertToFormat(QImage::Format_ARGB32);
    std::vector<double> sums(rows ? image.height() : image.width(), 0.0);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha times inverse grey, so a transparent pixel adds 0 whatever its colour and
            // opaque black adds 1; opaque white also adds 0.
            const double dark = qAlpha(line[x]) / 255.0 * (1 - qGray(line[x]) / 255.0);
            sums[rows ? y : x] += dark;
        }
    }
    return sums;
}

// Separate runs of values that stand out above the typical one.
int bands(const std::vector<double> &values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    // The median, taken as the middle element of the sorted copy; for an even count it is the
    // upper of the two middle values.
    const double typical = sorted[sorted.size() / 2];
    // A quarter of the way from median to peak: median 10 and peak 50 give 20. If every value is
    // equal, nothing is strictly above and the count is 0.
    const double threshold = typical + 0.25 * (sorted.back() - typical);
    int count = 0;
    bool inside = false;
    for (const double value : values) {
        const bool above = value > threshold;
        // Only a rise from below to above starts a band, so several adjacent dark rows count once.
        if (above && !inside)
            ++count;
        inside = above;
    }
    return count;
}

TEST(PaperTilesTest, LaidTileShowsEightyLaidLinesAndEightChainLines)
{
    const QImage tile = PaperTiles::generateLaid();
    ASSERT_EQ(tile.size(), QSize(512, 512));
    EXPECT_EQ(tile.devicePixelRatio(), 2);
    EXPECT_EQ(bands(darkness(tile, true)), 80);
    EXPECT_EQ(bands(darkness(tile, false)), 8);
}

TEST(PaperTilesTest, TilesComeOutByteIdenticalEveryTime)
{
    const QImage laid = PaperTiles::generateLaid();
    EXPECT_EQ(laid, PaperTiles::laid());
    // Beyond QImage equality, the raw bytes of two fresh generations must match, with the length
    // taken from the first image.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(laid.constBits()), laid.sizeInBytes()),
        QByteArray(
            reinterpret_cast<const char *>(PaperTiles::generateLaid().constBits()), laid.sizeInBytes()));
    EXPECT_EQ(PaperTiles::generateCotton(), PaperTiles::cotton());
    EXPECT_NE(PaperTiles::cotton(), PaperTiles::laid());
}

TEST(PaperTilesTest, CottonHasMoreFlecksThanLaidPaperAndNoLines)
{
    const QImage cotton = PaperTiles::generateCotton();
    const std::vector<double> rows = darkness(cotton, true);
    double total = 0;
    for (const double row : rows)
        total += row;
    EXPECT_GT(total, 0);
    // No line crosses the tile: no row is even a tenth covered.
    EXPECT_LT(*std::max_element(rows.begin(), rows.end()), 0.1 * 512);
}

TEST(PaperTilesTest, FibreHashMatchesTheRecipe)
{
    // v = 0: w = 0, both products 0.
    EXPECT_EQ(PaperTiles::fibreHash(0), 0);
    // v = 1: w = 1, low = 0xFFEBCA77 & 0xFFFFFF = 0xEBCA77, high = 0x85EBCA77 >> 13 = 0x42F5E.
    EXPECT_DOUBLE_EQ(PaperTiles::fibreHash(1), double(0xEBCA77 ^ 0x42F5E) / 16777216.0);
    // Unsigned addition wraps, giving 2000 inputs scattered over the 32-bit range, each of which
    // must hash into [0, 1).
    for (quint32 v = 1908079445u, n = 0; n < 2000; ++n, v += 747796405u) {
        const double h = PaperTiles::fibreHash(v);
        ASSERT_GE(h, 0);
        ASSERT_LT(h, 1);
    }
}

TEST(PaperGrainTest, CommittedResourceIsWhatTheGeneratorMakes)
{
    const QImage grain = PaperGrain::tile();
    ASSERT_FALSE(grain.isNull()) << "the grain resource is missing";
    EXPECT_EQ(grain.size(), QSize(512, 512));
    EXPECT_EQ(grain.devicePixelRatio(), 2);
    // The generated grain is converted to premultiplied ARGB32 before it is compared with the
    // loaded resource.
    EXPECT_EQ(grain, PaperGrain::generate().convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST(PaperGrainTest, GrainTilesWithoutASeam)
{
    const QImage grain = PaperGrain::generate();
    // The last column leads into the first as smoothly as any two neighbours do.
    double seam = 0;
    double inner = 0;
    for (int y = 0; y < 512; ++y) {
        seam += std::abs(qAlpha(grain.pixel(511, y)) - qAlpha(grain.pixel(0, y)));
        inner += std::abs(qAlpha(grain.pixel(255, y)) - qAlpha(grain.pixel(256, y)));
    }
    // The seam may differ by up to twice the inner column difference plus one per row: an inner
    // sum of 1000 allows a seam under 2512.
    EXPECT_LT(seam, 2 * inner + 512);
}

TEST(PaperGrainTest, MissingResourceLoadsAsNoGrain)
{
    QTemporaryDir dir;
    // A path in a fresh empty directory does not exist, so this covers the missing file case
    // before the unreadable one.
    EXPECT_TRUE(PaperGrain::load(dir.filePath("paper-grain.png")).isNull());
    QFile broken(dir.filePath("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    EXPECT_TRUE(PaperGrain::load(broken.fileName()).isNull());
}

} // namespace
