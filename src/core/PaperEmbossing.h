#pragma once

#include "SettingsEnum.h"

/// The blind impression pressed into the paper, if any. Stored by raw value; an unknown raw value falls back
/// to the first case.
enum class PaperEmbossing { none, botanical, monogram, sunburst };

template<> struct SettingsEnumTraits<PaperEmbossing> {
    static constexpr std::array cases {
        SettingsCase<PaperEmbossing> {PaperEmbossing::none, "none", "None", "Unmarked paper"},
        SettingsCase<PaperEmbossing> {
            PaperEmbossing::botanical, "botanical", "Botanical", "A quiet botanical impression"},
        SettingsCase<PaperEmbossing> {
            PaperEmbossing::monogram, "monogram", "Monogram", "A small Tollaby imprint"},
        SettingsCase<PaperEmbossing> {
            PaperEmbossing::sunburst, "sunburst", "Sunburst", "A subtle radiating seal"},
    };
    static constexpr bool hasSubtitles = true;
    static constexpr SettingsDecoding decoding = SettingsDecoding::lenient;
};

inline std::optional<PaperEmbossing> paperEmbossingFromRawValue(QStringView raw)
{
    return fromRawValue<PaperEmbossing>(raw);
}
