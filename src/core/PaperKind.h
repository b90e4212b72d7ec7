#pragma once

#include "SettingsEnum.h"

/// The colour of the sheet on the desk. Stored by raw value; an unknown raw value makes a stored record
/// unreadable.
enum class PaperKind { ivory, cream, white };

template<> struct SettingsEnumTraits<PaperKind> {
    static constexpr std::array cases {
        SettingsCase<PaperKind> {PaperKind::ivory, "ivory", "Ivory"},
        SettingsCase<PaperKind> {PaperKind::cream, "cream", "Cream"},
        SettingsCase<PaperKind> {PaperKind::white, "white", "White"},
    };
    static constexpr bool hasSubtitles = false;
    static constexpr SettingsDecoding decoding = SettingsDecoding::strict;
};

inline std::optional<PaperKind> paperKindFromRawValue(QStringView raw)
{
    return fromRawValue<PaperKind>(raw);
}
