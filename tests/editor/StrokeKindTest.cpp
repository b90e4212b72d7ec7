/*
 * Checks Stroke::forInsertion, which classifies an inserted text as a key, space or carriage
 * stroke, or as no stroke. The cases show that a single user-perceived character is one key
 * however many code units it takes, and that up to four plain characters still count as a key
 * while five or more give no stroke. A composed text of any length counts as a key, and empty text
 * gives no stroke whether composed or not.
 */
#include "StrokeKind.h"

#include <gtest/gtest.h>

#include <QString>

// Each case pairs an insertion with whether an input method composed it and the expected result;
// nullopt means no stroke.
struct StrokeCase {
    const char *name;
    QString text;
    bool composed;
    std::optional<StrokeKind> expected;
};

class StrokeForInsertion : public ::testing::TestWithParam<StrokeCase> { };

TEST_P(StrokeForInsertion, classifies_an_insertion)
{
    const StrokeCase &c = GetParam();
    EXPECT_EQ(Stroke::forInsertion(c.text, c.composed), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, StrokeForInsertion,
    ::testing::Values(StrokeCase {"letter", QStringLiteral("a"), false, StrokeKind::key},
        StrokeCase {"space", QStringLiteral(" "), false, StrokeKind::space},
        StrokeCase {"two spaces", QStringLiteral("  "), false, StrokeKind::key},
        StrokeCase {"tab", QStringLiteral("\t"), false, StrokeKind::key},
        StrokeCase {"line feed", QStringLiteral("\n"), false, StrokeKind::carriage},
        StrokeCase {"carriage return and line feed", QStringLiteral("\r\n"), false, StrokeKind::carriage},
        StrokeCase {"line separator", QStringLiteral("\u2028"), false, StrokeKind::carriage},
        StrokeCase {"next line", QStringLiteral("\u0085"), false, StrokeKind::carriage},
        StrokeCase {"break inside a longer text", QStringLiteral("a\nb"), false, StrokeKind::key},
        StrokeCase {"four letters", QStringLiteral("abcd"), false, StrokeKind::key},
        StrokeCase {"five letters pasted", QStringLiteral("abcde"), false, std::nullopt},
        StrokeCase {"hello world pasted", QStringLiteral("hello world"), false, std::nullopt},
        StrokeCase {"long composition", QStringLiteral("\u3053\u3093\u306b\u3061\u306f\u4e16\u754c"), true,
            StrokeKind::key},
        // One user-perceived character is one stroke, however many code units it takes.
        StrokeCase {"family emoji",
            QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"), false,
            StrokeKind::key},
        StrokeCase {"flag", QStringLiteral("\U0001F1E9\U0001F1EA"), false, StrokeKind::key},
        StrokeCase {
            "waving hand with skin tone", QStringLiteral("\U0001F44B\U0001F3FD"), false, StrokeKind::key},
        StrokeCase {"five emoji pasted", QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"),
            false, std::nullopt},
        StrokeCase {"nothing", QString(), false, std::nullopt},
        StrokeCase {"nothing composed", QString(), true, std::nullopt}),
    [](const auto &info) {
        // Spaces become underscores because gtest allows only letters, digits and underscores in
        // parameter names.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });
