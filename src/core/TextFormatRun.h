// One emphasis run over a UTF-16 range of page text.
#pragma once

#include "TextEmphasis.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

/// An emphasis over a range of page text, counted in UTF-16 code units. The constructor checks
/// nothing: a run only becomes trustworthy once a Page has validated it against its text.
struct TextFormatRun {
    std::int64_t location = 0;
    std::int64_t length = 0;
    TextEmphasis emphasis;

    constexpr TextFormatRun() = default;
    constexpr TextFormatRun(std::int64_t location, std::int64_t length, TextEmphasis emphasis)
        : location(location)
        , length(length)
        , emphasis(emphasis)
    {
    }

    constexpr bool operator==(const TextFormatRun &) const = default;
};

/// {"location": …, "length": …, "emphasis": …} in that order.
nlohmann::ordered_json toJson(const TextFormatRun &run);
/// Reads the three values without checking them; throws PageDecodingError when the record is not
/// an object, a key is missing or a value is not an integer.
TextFormatRun textFormatRunFromJson(const nlohmann::ordered_json &json);
