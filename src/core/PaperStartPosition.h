#pragma once

#include "SettingsEnum.h"

/// Where typing begins on a fresh sheet. Stored by raw value; an unknown raw value falls back to the first
/// case.
enum class PaperStartPosition { top, bottom };

template<> struct SettingsEnumTraits<PaperStartPosition> {
    static constexpr std::array cases {
        SettingsCase<PaperStartPosition> {PaperStartPosition::top, "top", "Top"},
        SettingsCase<PaperStartPosition> {PaperStartPosition::bottom, "bottom", "Bottom"},
    };
    static constexpr bool hasSubtitles = false;
    static constexpr SettingsDecoding decoding = SettingsDecoding::lenient;
};

inline std::optional<PaperStartPosition> paperStartPositionFromRawValue(QStringView raw)
{
    return fromRawValue<PaperStartPosition>(raw);
}
