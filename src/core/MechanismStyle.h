/*
 * Lists the capsule-and-rail styles and registers them with the generic settings-enum machinery.
 * The traits table pairs each case with the raw text it is stored under, a display name and a
 * subtitle, and marks the enum as having subtitles and lenient decoding. Lookups by raw text go
 * through fromRawValue, and the visual details of each style come from material().
 */
#pragma once

#include "MechanismMaterial.h"
#include "SettingsEnum.h"

/// The look of the typing machine's capsule and rail. Stored by raw value; an unknown raw value
/// falls back to `classic`. What each style looks like is its material().
enum class MechanismStyle {
    classic,
    brushedSteel,
    champagne,
    walnut,
    porcelain,
    midnight,
    roseQuartz,
    seaGlass,
    lavender,
    racingGreen,
    copper,
    wildflower
};

// Entries follow the enum's declaration order. The second field of each entry is the raw text that
// gets saved, so renaming one would leave values saved under the old text unmatched.
template<> struct SettingsEnumTraits<MechanismStyle> {
    static constexpr std::array cases {
        SettingsCase<MechanismStyle> {MechanismStyle::classic, "classic", "Classic", "The original capsule"},
        SettingsCase<MechanismStyle> {
            MechanismStyle::brushedSteel, "brushedSteel", "Brushed Steel", "Satin metal \u00b7 fine ribs"},
        SettingsCase<MechanismStyle> {
            MechanismStyle::champagne, "champagne", "Champagne", "Soft gold \u00b7 Art Deco"},
        SettingsCase<MechanismStyle> {MechanismStyle::walnut, "walnut", "Walnut", "Wood grain \u00b7 brass"},
        SettingsCase<MechanismStyle> {
            MechanismStyle::porcelain, "porcelain", "Porcelain", "Ivory glaze \u00b7 sage"},
        SettingsCase<MechanismStyle> {
            MechanismStyle::midnight, "midnight", "Midnight", "Graphite \u00b7 gold inlay"},
        SettingsCase<MechanismStyle> {
            MechanismStyle::roseQuartz, "roseQuartz", "Rose Quartz", "Blush stone \u00b7 pearl veins"},
        SettingsCase<MechanismStyle> {
            MechanismStyle::seaGlass, "seaGlass", "Sea Glass", "Frosted teal \u00b7 silver"},
        SettingsCase<MechanismStyle> {
            MechanismStyle::lavender, "lavender", "Lavender", "Lilac enamel \u00b7 soft shine"},
        SettingsCase<MechanismStyle> {
            MechanismStyle::racingGreen, "racingGreen", "Racing Green", "Deep green \u00b7 ivory stripes"},
        SettingsCase<MechanismStyle> {
            MechanismStyle::copper, "copper", "Copper", "Hammered metal \u00b7 patina"},
        SettingsCase<MechanismStyle> {
            MechanismStyle::wildflower, "wildflower", "Wildflower", "Cream enamel \u00b7 tiny blooms"},
    };
    // Both flags are read by the shared settings code rather than here: one says every case above
    // carries a subtitle, the other selects how an unmatched raw value is decoded.
    static constexpr bool hasSubtitles = true;
    static constexpr SettingsDecoding decoding = SettingsDecoding::lenient;
};

// A non-template entry point that fixes the template argument; what an unmatched raw value yields
// is decided by fromRawValue together with the traits' decoding setting.
inline std::optional<MechanismStyle> mechanismStyleFromRawValue(QStringView raw)
{
    return fromRawValue<MechanismStyle>(raw);
}

/// The colours, trim, shape, surface and preferred rail of a style.
MechanismMaterial material(MechanismStyle style);
