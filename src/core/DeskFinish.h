#pragma once

#include "SettingsEnum.h"

/// The surface of the desk around the paper. Stored by raw value; an unknown raw value falls back to the
/// first case.
enum class DeskFinish { charcoal, walnut, felt, linen, oak, leather };

template<> struct SettingsEnumTraits<DeskFinish> {
    static constexpr std::array cases {
        SettingsCase<DeskFinish> {DeskFinish::charcoal, "charcoal", "Charcoal", "The original quiet desk"},
        SettingsCase<DeskFinish> {DeskFinish::walnut, "walnut", "Walnut", "Warm, understated wood grain"},
        SettingsCase<DeskFinish> {DeskFinish::felt, "felt", "Felt", "A soft, muted green surface"},
        SettingsCase<DeskFinish> {DeskFinish::linen, "linen", "Linen", "A fine, dark woven texture"},
        SettingsCase<DeskFinish> {DeskFinish::oak, "oak", "Honey Oak", "Warm honey wood with flowing grain"},
        SettingsCase<DeskFinish> {
            DeskFinish::leather, "leather", "Leather", "Warm brown leather with a fine natural grain"},
    };
    static constexpr bool hasSubtitles = true;
    static constexpr SettingsDecoding decoding = SettingsDecoding::lenient;
};

inline std::optional<DeskFinish> deskFinishFromRawValue(QStringView raw)
{
    return fromRawValue<DeskFinish>(raw);
}
