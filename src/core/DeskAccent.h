/*
 * Declares the desk accents and tells the shared settings-enum machinery how to store, title,
 * describe and decode each one.
 */
#pragma once

#include "SettingsEnum.h"

/// A small object placed on the desk beside the paper. Stored by raw value; an unknown raw value falls back
/// to the first case.
enum class DeskAccent { none, sprig, paperclip, envelope, brassLamps, linenLamps };

template<> struct SettingsEnumTraits<DeskAccent> {
    // Each case pairs a value with its stored raw string, a display title and a subtitle; records
    // keep the raw strings, so changing one changes what existing records decode to.
    static constexpr std::array cases {
        SettingsCase<DeskAccent> {DeskAccent::none, "none", "None", "Leave the desk clear"},
        SettingsCase<DeskAccent> {
            DeskAccent::sprig, "sprig", "Botanical sprig", "A small branch beside the paper"},
        SettingsCase<DeskAccent> {DeskAccent::paperclip, "paperclip", "Paperclip", "A quiet brass detail"},
        SettingsCase<DeskAccent> {
            DeskAccent::envelope, "envelope", "Envelope", "A letter waiting at the edge"},
        SettingsCase<DeskAccent> {DeskAccent::brassLamps, "brassLamps", "Paired bronze lamps",
            "Two bronze shades with warm light along the paper"},
        SettingsCase<DeskAccent> {DeskAccent::linenLamps, "linenLamps", "Paired linen lamps",
            "Two softly lit linen shades beside the page"},
    };
    // True because every case here carries a fourth, subtitle string.
    static constexpr bool hasSubtitles = true;
    // Lenient, unlike the strict decoding of the capsule finish.
    static constexpr SettingsDecoding decoding = SettingsDecoding::lenient;
};

inline std::optional<DeskAccent> deskAccentFromRawValue(QStringView raw)
{
    return fromRawValue<DeskAccent>(raw);
}
