#pragma once

#include "SettingsEnum.h"

/// The ink colour of the typewriter ribbon. Stored by raw value; an unknown raw value makes a stored record
/// unreadable.
enum class RibbonColor { carbon, midnight, oxblood };

template<> struct SettingsEnumTraits<RibbonColor> {
    static constexpr std::array cases {
        SettingsCase<RibbonColor> {RibbonColor::carbon, "carbon", "Carbon"},
        SettingsCase<RibbonColor> {RibbonColor::midnight, "midnight", "Midnight"},
        SettingsCase<RibbonColor> {RibbonColor::oxblood, "oxblood", "Oxblood"},
    };
    static constexpr bool hasSubtitles = false;
    static constexpr SettingsDecoding decoding = SettingsDecoding::strict;
};

inline std::optional<RibbonColor> ribbonColorFromRawValue(QStringView raw)
{
    return fromRawValue<RibbonColor>(raw);
}
