#pragma once

#include "RailFinish.h"
#include "SettingsEnum.h"

#include <QList>

/// The surface treatment drawn on the capsule housing.
enum class MechanismTexture { none, brushed, wood, ceramic, matte, mineral, frosted, enamel, hammered };

template<> struct SettingsEnumTraits<MechanismTexture> {
    static constexpr std::array cases {
        SettingsCase<MechanismTexture> {MechanismTexture::none, "none", "None"},
        SettingsCase<MechanismTexture> {MechanismTexture::brushed, "brushed", "Brushed"},
        SettingsCase<MechanismTexture> {MechanismTexture::wood, "wood", "Wood"},
        SettingsCase<MechanismTexture> {MechanismTexture::ceramic, "ceramic", "Ceramic"},
        SettingsCase<MechanismTexture> {MechanismTexture::matte, "matte", "Matte"},
        SettingsCase<MechanismTexture> {MechanismTexture::mineral, "mineral", "Mineral"},
        SettingsCase<MechanismTexture> {MechanismTexture::frosted, "frosted", "Frosted"},
        SettingsCase<MechanismTexture> {MechanismTexture::enamel, "enamel", "Enamel"},
        SettingsCase<MechanismTexture> {MechanismTexture::hammered, "hammered", "Hammered"},
    };
    static constexpr bool hasSubtitles = false;
    static constexpr SettingsDecoding decoding = SettingsDecoding::lenient;
};

/// What a machine style is made of, as data for the drawing code: the housing's colour stops,
/// its trim, corner radius and surface, and the rail that suits it.
struct MechanismMaterial {
    /// Colour stops of the housing in stored order, each 0xRRGGBB, fully opaque.
    QList<quint32> bodyColors;
    /// Trim and detail colour, 0xRRGGBB.
    quint32 trim = 0;
    /// Corner radius of the housing in points.
    double cornerRadius = 0;
    MechanismTexture texture = MechanismTexture::none;
    RailFinish preferredRail = RailFinish::steel;

    /// Size of the capsule housing in points.
    static constexpr double housingWidth = 110;
    static constexpr double housingHeight = 46;

    friend bool operator==(const MechanismMaterial &, const MechanismMaterial &) = default;
};
