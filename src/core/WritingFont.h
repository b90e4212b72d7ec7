#pragma once

#include "SettingsEnum.h"

#include <QStringList>

/// The typeface the paper is typed in. Each case names a design; candidateFamilies() lists the
/// installed or bundled faces that stand for it. Stored by raw value; an unknown raw value falls
/// back to `courier`.
enum class WritingFont {
    courier,
    americanTypewriter,
    menlo,
    georgia,
    courierNew,
    typewriterLight,
    typewriterCondensed,
    monaco,
    ibmPlexMono
};

template<> struct SettingsEnumTraits<WritingFont> {
    static constexpr std::array cases {
        SettingsCase<WritingFont> {WritingFont::courier, "courier", "Courier", "Classic monospaced serif"},
        SettingsCase<WritingFont> {WritingFont::americanTypewriter, "americanTypewriter",
            "American Typewriter", "Rounded typewriter serif"},
        SettingsCase<WritingFont> {WritingFont::menlo, "menlo", "Menlo", "Clean monospaced text"},
        SettingsCase<WritingFont> {WritingFont::georgia, "georgia", "Georgia", "Warm, readable serif"},
        SettingsCase<WritingFont> {
            WritingFont::courierNew, "courierNew", "Courier New", "Fine, familiar typewriter serif"},
        SettingsCase<WritingFont> {
            WritingFont::typewriterLight, "typewriterLight", "Typewriter Light", "Airy American Typewriter"},
        SettingsCase<WritingFont> {WritingFont::typewriterCondensed, "typewriterCondensed",
            "Typewriter Condensed", "Narrow American Typewriter"},
        SettingsCase<WritingFont> {
            WritingFont::monaco, "monaco", "Monaco", "Compact, rounded monospaced text"},
        SettingsCase<WritingFont> {
            WritingFont::ibmPlexMono, "ibmPlexMono", "IBM Plex Mono", "Selectric-inspired monospaced text"},
    };
    static constexpr bool hasSubtitles = true;
    static constexpr SettingsDecoding decoding = SettingsDecoding::lenient;
};

inline std::optional<WritingFont> writingFontFromRawValue(QStringView raw)
{
    return fromRawValue<WritingFont>(raw);
}

/// The face to build when no candidate family is installed.
enum class WritingFontFallback {
    serif, ///< the system's serif design
    courier ///< a Courier-like face, else the system's monospaced font
};

/// Font families to try for a writing font, best first: the design's own names, then the faces that
/// a Linux desktop (or the application's bundled fonts) offers in their place.
QStringList candidateFamilies(WritingFont font);

/// Courier-like families tried, in order, when none of a writing font's candidates is installed.
QStringList courierFallbackFamilies();

WritingFontFallback fallbackDesign(WritingFont font);

/// The point size a writing font is built at: a finite size raised to at least 1 point; a size
/// that is not finite becomes the default 20.
double writingFontPointSize(double requested);
