#pragma once

#include "SettingsEnum.h"

/// The surface grain drawn over the paper. Stored by raw value; an unknown raw value falls back to the first
/// case.
enum class PaperTexture { classic, smooth, laid, cotton };

template<> struct SettingsEnumTraits<PaperTexture> {
    static constexpr std::array cases {
        SettingsCase<PaperTexture> {PaperTexture::classic, "classic", "Classic", "The original fine grain"},
        SettingsCase<PaperTexture> {PaperTexture::smooth, "smooth", "Smooth", "A clean, even surface"},
        SettingsCase<PaperTexture> {PaperTexture::laid, "laid", "Laid", "Fine lines in the paper"},
        SettingsCase<PaperTexture> {PaperTexture::cotton, "cotton", "Cotton", "Soft, irregular fibres"},
    };
    static constexpr bool hasSubtitles = true;
    static constexpr SettingsDecoding decoding = SettingsDecoding::lenient;
};

inline std::optional<PaperTexture> paperTextureFromRawValue(QStringView raw)
{
    return fromRawValue<PaperTexture>(raw);
}
