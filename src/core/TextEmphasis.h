// Emphasis flags that lie on a run of page text.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <initializer_list>

/// A set of emphasis flags held in one signed integer. Any integer is accepted so that unknown
/// bits survive until a Page masks them; equality compares the raw integers.
struct TextEmphasis {
    std::int64_t rawValue = 0;

    static const TextEmphasis bold;
    static const TextEmphasis italic;
    static const TextEmphasis underline;
    static const TextEmphasis strikethrough;
    static const TextEmphasis code;
    /// The union of the five known flags (raw value 31).
    static const TextEmphasis known;

    constexpr TextEmphasis() = default;
    constexpr explicit TextEmphasis(std::int64_t raw)
        : rawValue(raw)
    {
    }
    constexpr TextEmphasis(std::initializer_list<TextEmphasis> flags)
    {
        for (TextEmphasis flag : flags)
            rawValue |= flag.rawValue;
    }

    constexpr bool isEmpty() const { return rawValue == 0; }
    /// True when every flag of `other` is set here.
    constexpr bool contains(TextEmphasis other) const
    {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    constexpr void insert(TextEmphasis other) { rawValue |= other.rawValue; }
    constexpr void remove(TextEmphasis other) { rawValue &= ~other.rawValue; }

    constexpr TextEmphasis operator|(TextEmphasis other) const
    {
        return TextEmphasis(rawValue | other.rawValue);
    }
    constexpr TextEmphasis operator&(TextEmphasis other) const
    {
        return TextEmphasis(rawValue & other.rawValue);
    }
    constexpr TextEmphasis &operator|=(TextEmphasis other)
    {
        rawValue |= other.rawValue;
        return *this;
    }
    constexpr TextEmphasis &operator&=(TextEmphasis other)
    {
        rawValue &= other.rawValue;
        return *this;
    }
    /// The flags set here and not in `other`.
    constexpr TextEmphasis subtracting(TextEmphasis other) const
    {
        return TextEmphasis(rawValue & ~other.rawValue);
    }

    constexpr bool operator==(const TextEmphasis &) const = default;
};

inline constexpr TextEmphasis TextEmphasis::bold {std::int64_t(1)};
inline constexpr TextEmphasis TextEmphasis::italic {std::int64_t(2)};
inline constexpr TextEmphasis TextEmphasis::underline {std::int64_t(4)};
inline constexpr TextEmphasis TextEmphasis::strikethrough {std::int64_t(8)};
inline constexpr TextEmphasis TextEmphasis::code {std::int64_t(16)};
inline constexpr TextEmphasis TextEmphasis::known {std::int64_t(31)};

/// The coded form is the bare integer.
nlohmann::ordered_json toJson(TextEmphasis emphasis);
/// Reads an integer (a float only when it is a whole number in range); throws
/// PageDecodingError (typeMismatch) otherwise.
TextEmphasis textEmphasisFromJson(const nlohmann::ordered_json &json);
