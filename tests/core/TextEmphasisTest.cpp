/*
 * Checks the emphasis flag set's bitwise algebra, including bits outside the known mask, and the
 * JSON record that a formatted text run is written as.
 */
#include "TextEmphasis.h"

#include <gtest/gtest.h>

#include "TextFormatRun.h"

#include <nlohmann/json.hpp>

namespace {

TEST(TextEmphasis, combinesFlagsAndKeepsUnknownBits)
{
    TextEmphasis emphasis {TextEmphasis::bold, TextEmphasis::code};
    EXPECT_EQ(emphasis.rawValue, 17);
    EXPECT_TRUE(emphasis.contains(TextEmphasis::bold));
    EXPECT_FALSE(emphasis.contains(TextEmphasis {TextEmphasis::bold, TextEmphasis::italic}));

    // Bit 64 lies outside the known mask: inserting it into bold plus code gives 81, removing bold
    // leaves 80, and masking with known keeps only code.
    emphasis.insert(TextEmphasis(64));
    emphasis.remove(TextEmphasis::bold);
    EXPECT_EQ(emphasis, TextEmphasis(80));
    EXPECT_EQ(emphasis & TextEmphasis::known, TextEmphasis::code);
    EXPECT_TRUE(TextEmphasis().isEmpty());
    EXPECT_TRUE((TextEmphasis::italic & TextEmphasis::underline).isEmpty());
}

TEST(TextFormatRun, codesAsARecordWithTheEmphasisAsItsInteger)
{
    const TextFormatRun run(3, 4, TextEmphasis {TextEmphasis::bold, TextEmphasis::italic});
    EXPECT_EQ(toJson(run).dump(), R"({"location":3,"length":4,"emphasis":3})");
    // Decoding the encoded run must give back an equal run.
    EXPECT_EQ(textFormatRunFromJson(toJson(run)), run);
    // Reading does not check the values: that is the page's job.
    EXPECT_EQ(
        textFormatRunFromJson(nlohmann::ordered_json::parse(R"({"emphasis":-7,"length":-1,"location":-2})")),
        TextFormatRun(-2, -1, TextEmphasis(-7)));
}

} // namespace
