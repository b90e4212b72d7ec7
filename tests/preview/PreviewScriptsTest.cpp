/*
 * Tests the helpers that build JavaScript for the preview. In the fraction table, values are
 * clamped to 0..1, with NaN and negative zero written as the top. A fraction part is always
 * present, digits are the shortest that round-trip, and exponent notation starts at 0.00001. A
 * seeded random sweep checks that every formatted value parses back to the identical double. The
 * script tests pin the exact text, including the clamp of 2.0 to 1.0 in scroll and the escaping
 * order in anchor.
 */
#include "PreviewScripts.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>
#include <limits>

namespace {

struct FractionCase {
    const char *name;
    double value;
    const char *expected;
};

void PrintTo(const FractionCase &c, std::ostream *out)
{
    *out << c.name;
}

class PreviewScriptsFractionTest : public ::testing::TestWithParam<FractionCase> { };

TEST_P(PreviewScriptsFractionTest, writesTheClampedFractionInShortestForm)
{
    EXPECT_EQ(PreviewScripts::formatFraction(GetParam().value), QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(PreviewScripts, PreviewScriptsFractionTest,
    ::testing::Values(FractionCase {"zero keeps a fraction part", 0.0, "0.0"},
        FractionCase {"a half", 0.5, "0.5"}, FractionCase {"one keeps a fraction part", 1.0, "1.0"},
        FractionCase {"above one scrolls to the end", 1.5, "1.0"},
        FractionCase {"below zero scrolls to the top", -0.2, "0.0"},
        FractionCase {"negative zero is the top", -0.0, "0.0"},
        FractionCase {"not a number is the top", std::numeric_limits<double>::quiet_NaN(), "0.0"},
        FractionCase {"infinity is the end", std::numeric_limits<double>::infinity(), "1.0"},
        FractionCase {"a third needs sixteen digits", 1.0 / 3.0, "0.3333333333333333"},
        FractionCase {"a tenth stays short", 0.1, "0.1"},
        FractionCase {"the sum of a tenth and a fifth keeps its error", 0.1 + 0.2, "0.30000000000000004"},
        FractionCase {"one ten-thousandth stays fixed", 0.0001, "0.0001"},
        FractionCase {"smaller values use an exponent", 0.00001, "1e-05"},
        FractionCase {"an exponent keeps its digits", 0.000015, "1.5e-05"},
        FractionCase {"the smallest double", 5e-324, "5e-324"},
        FractionCase {"just below one", 0.9999999999999999, "0.9999999999999999"}));

TEST(PreviewScripts, fractionReadsBackAsTheSameDouble)
{
    // A fixed seed makes any failing value repeat on every run.
    QRandomGenerator random(20240611);
    for (int i = 0; i < 2000; ++i) {
        // bounded(8) gives 0 to 7, so values in [0, 1) are scaled down by up to 10^-7, reaching
        // both the fixed and the exponent forms.
        const double value = random.generateDouble() * std::pow(10.0, -int(random.bounded(8)));
        const QString text = PreviewScripts::formatFraction(value);
        bool ok = false;
        EXPECT_EQ(text.toDouble(&ok), value) << qPrintable(text);
        EXPECT_TRUE(ok);
    }
}

TEST(PreviewScripts, scrollScriptIsTheFourLineFunction)
{
    // The 2.0 passed in appears as 1.0 in the script, so the clamp applies here too.
    EXPECT_EQ(PreviewScripts::scroll(2.0),
        QStringLiteral(
            "(function(){\n"
            "    var maxY = Math.max(0, document.documentElement.scrollHeight - window.innerHeight);\n"
            "    window.scrollTo(0, maxY * 1.0);\n"
            "})();"));
}

TEST(PreviewScripts, anchorScriptEscapesTheSlugForASingleQuotedString)
{
    // The input it's\x becomes it\'s\\x: the backslash is doubled and the quote gains one
    // backslash.
    EXPECT_EQ(PreviewScripts::anchor(QStringLiteral("it's\\x")),
        QStringLiteral("(function(){\n"
                       "    var el = document.getElementById('it\\'s\\\\x');\n"
                       "    if (el) { el.scrollIntoView({ behavior: 'smooth', block: 'start' }); }\n"
                       "})();"));
    // Backslashes are doubled before quotes are escaped, so an escaped quote is not undone.
    EXPECT_EQ(PreviewScripts::escapeSingleQuoted(QStringLiteral("\\'")), QStringLiteral("\\\\\\'"));
}

} // namespace
