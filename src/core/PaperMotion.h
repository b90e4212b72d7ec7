#pragma once

#include "SettingsEnum.h"

/// How the paper follows the writing line: a sheet that moves at once, or a roll that feeds. Stored by raw
/// value; an unknown raw value falls back to the first case.
enum class PaperMotion { sheet, roll };

template<> struct SettingsEnumTraits<PaperMotion> {
    static constexpr std::array cases {
        SettingsCase<PaperMotion> {PaperMotion::sheet, "sheet", "Sheet"},
        SettingsCase<PaperMotion> {PaperMotion::roll, "roll", "Paper roll"},
    };
    static constexpr bool hasSubtitles = false;
    static constexpr SettingsDecoding decoding = SettingsDecoding::lenient;
};

inline std::optional<PaperMotion> paperMotionFromRawValue(QStringView raw)
{
    return fromRawValue<PaperMotion>(raw);
}
