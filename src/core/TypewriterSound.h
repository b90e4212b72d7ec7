/*
 * Declares the key-sound setting and its table of raw values, labels and subtitles, which the
 * shared settings enumeration helpers read.
 */
#pragma once

#include "SettingsEnum.h"

/// The set of recorded key sounds. Stored by raw value; an unknown raw value falls back to the first case.
enum class TypewriterSound { classic, soft, crisp, portable, office, electric };

template<> struct SettingsEnumTraits<TypewriterSound> {
    // Entries must follow the declaration order, since caseOf indexes this array by underlying
    // value; a reordered or missing entry fails its static assertion.
    static constexpr std::array cases {
        SettingsCase<TypewriterSound> {
            TypewriterSound::classic, "classic", "Classic", "The original mechanical keys"},
        SettingsCase<TypewriterSound> {TypewriterSound::soft, "soft", "Soft", "A quieter, softer touch"},
        SettingsCase<TypewriterSound> {TypewriterSound::crisp, "crisp", "Crisp", "A bright, distinct strike"},
        SettingsCase<TypewriterSound> {
            TypewriterSound::portable, "portable", "Portable", "Light, lively mechanical clatter"},
        SettingsCase<TypewriterSound> {
            TypewriterSound::office, "office", "Office", "Weighty keys and a ringing bell"},
        SettingsCase<TypewriterSound> {
            TypewriterSound::electric, "electric", "Electric", "A quick, precise powered snap"},
    };
    // Lets subtitle() accept TypewriterSound; without it the subtitle texts above cannot be
    // reached.
    static constexpr bool hasSubtitles = true;
    static constexpr SettingsDecoding decoding = SettingsDecoding::lenient;
};

inline std::optional<TypewriterSound> typewriterSoundFromRawValue(QStringView raw)
{
    // Returns none for an unknown or differently cased value; the lenient fallback to the first
    // case is not applied here.
    return fromRawValue<TypewriterSound>(raw);
}
