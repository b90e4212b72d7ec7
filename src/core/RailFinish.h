#pragma once

#include "SettingsEnum.h"

/// The finish of the rail the capsule travels along. Stored by raw value; an unknown raw value makes a stored
/// record unreadable.
enum class RailFinish { steel, brass, charcoal };

template<> struct SettingsEnumTraits<RailFinish> {
    static constexpr std::array cases {
        SettingsCase<RailFinish> {RailFinish::steel, "steel", "Steel"},
        SettingsCase<RailFinish> {RailFinish::brass, "brass", "Brass"},
        SettingsCase<RailFinish> {RailFinish::charcoal, "charcoal", "Charcoal"},
    };
    static constexpr bool hasSubtitles = false;
    static constexpr SettingsDecoding decoding = SettingsDecoding::strict;
};

inline std::optional<RailFinish> railFinishFromRawValue(QStringView raw)
{
    return fromRawValue<RailFinish>(raw);
}
