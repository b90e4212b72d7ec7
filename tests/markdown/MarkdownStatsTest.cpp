/*
 * Checks MarkdownStats::compute against fixed texts for words and characters, its reading time
 * against multiples of 225 words, and summary() text in two default locales. summary() is also
 * called on values built directly, so its formatting is tested apart from the counting.
 */
#include "MarkdownStats.h"

#include <gtest/gtest.h>

#include "TestPrinters.h"

#include <QLocale>

namespace {

struct CountCase {
    const char *text;
    qint64 words;
    qint64 characters;
};

class MarkdownStatsCounts : public testing::TestWithParam<CountCase> { };

TEST_P(MarkdownStatsCounts, wordsAndCharacters)
{
    const MarkdownStats stats = MarkdownStats::compute(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(stats.words, GetParam().words);
    EXPECT_EQ(stats.characters, GetParam().characters);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkdownStatsCounts,
    testing::Values(CountCase {"", 0, 0}, CountCase {"don't stop-now 3rd", 3, 18},
        CountCase {"a\u2014b", 2, 3}, CountCase {"it\u2019s fine", 2, 9},
        CountCase {"'quoted' -- --x", 2, 15}, CountCase {"snake_case x2", 3, 13},
        CountCase {"**bold** _it_ `c`", 3, 17}, CountCase {"Cafe\u0301 au lait", 3, 12},
        CountCase {"日本語のテキスト", 1, 8}, CountCase {"١٢٣ ٤", 2, 5},
        CountCase {"😀 hi 👨‍👩‍👧 🇩🇪", 1, 8}, CountCase {"line\r\nbreak\n", 2, 11},
        CountCase {"# Title\n\n- [x] done", 3, 19}));

TEST(MarkdownStats, readingTimeRoundsUpAt225WordsAMinute)
{
    // "w " repeated n times is n words, so 226 words needs a second minute: 226 / 225 rounds up to
    // 2.
    const auto minutes = [](int words) {
        return MarkdownStats::compute(QStringLiteral("w ").repeated(words)).readingMinutes;
    };
    EXPECT_EQ(minutes(0), 0);
    EXPECT_EQ(minutes(1), 1);
    EXPECT_EQ(minutes(225), 1);
    EXPECT_EQ(minutes(226), 2);
    EXPECT_EQ(minutes(450), 2);
    EXPECT_EQ(minutes(451), 3);
}

class MarkdownStatsSummary : public testing::Test {
protected:
    // saved holds the default locale from when the fixture was built, so each test's setDefault is
    // undone.
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

TEST_F(MarkdownStatsSummary, readsInTheUsersLocale)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(
        MarkdownStats::compute(QString()).summary(), QStringLiteral("0 words · 0 chars · < 1 min read"));
    EXPECT_EQ(MarkdownStats::compute(QStringLiteral("a")).summary(),
        QStringLiteral("1 word · 1 char · 1 min read"));
    EXPECT_EQ(
        (MarkdownStats {1234, 5678, 6}).summary(), QStringLiteral("1,234 words · 5,678 chars · 6 min read"));
    EXPECT_EQ((MarkdownStats {2, 1, 1}).summary(), QStringLiteral("2 words · 1 char · 1 min read"));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ((MarkdownStats {1234, 1234567, 1234}).summary(),
        QStringLiteral("1.234 words · 1.234.567 chars · 1234 min read"));
}

} // namespace
