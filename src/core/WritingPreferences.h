#pragma once

#include "CapsuleFinish.h"
#include "DeskAccent.h"
#include "DeskFinish.h"
#include "MechanismStyle.h"
#include "PaperEmbossing.h"
#include "PaperKind.h"
#include "PaperMotion.h"
#include "PaperStartPosition.h"
#include "PaperTexture.h"
#include "RailFinish.h"
#include "RibbonColor.h"
#include "TypewriterSound.h"
#include "WritingFont.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

/// Every setting of the writing desk in one value: the machine, the paper, the type and ink, the
/// desk around the paper, the sound and the night lamps. The application keeps one instance, hands
/// copies to the desk and the editor, and stores its JSON form; a default-constructed value holds
/// the defaults that missing stored keys also take.
struct WritingPreferences {
    /// The range clamp() keeps a real setting in, and the value it takes when it is not finite.
    struct Range {
        double minimum;
        double maximum;
        double defaultValue;
    };

    static constexpr Range textureStrengthRange {0, 1, 0.55};
    static constexpr Range embossingDepthRange {0, 1, 0.45};
    static constexpr Range fontSizeRange {15, 28, 20};
    static constexpr Range inkStrengthRange {0.35, 1, 0.88};
    static constexpr Range inkBuildupRange {0, 1, 0.55};
    static constexpr Range soundVolumeRange {0, 1, 0.3};
    static constexpr Range lampIntensityRange {0.25, 1, 0.82};
    static constexpr Range lampWarmthRange {0, 1, 0.65};

    // Declared order is the order of the stored keys.
    MechanismStyle mechanismStyle = MechanismStyle::classic;
    bool matchRailToStyle = true;
    PaperKind paper = PaperKind::ivory;
    PaperStartPosition paperStartPosition = PaperStartPosition::top;
    PaperMotion paperMotion = PaperMotion::sheet;
    PaperTexture paperTexture = PaperTexture::classic;
    double textureStrength = textureStrengthRange.defaultValue;
    PaperEmbossing paperEmbossing = PaperEmbossing::none;
    double embossingDepth = embossingDepthRange.defaultValue;
    CapsuleFinish capsule = CapsuleFinish::porcelain;
    RailFinish rail = RailFinish::steel;
    RibbonColor ribbon = RibbonColor::carbon;
    /// Points.
    double fontSize = fontSizeRange.defaultValue;
    WritingFont writingFont = WritingFont::courier;
    double inkStrength = inkStrengthRange.defaultValue;
    bool wornInk = true;
    double inkBuildup = inkBuildupRange.defaultValue;
    bool wideMargins = true;
    bool curvedPaper = true;
    bool garden = false;
    DeskFinish deskFinish = DeskFinish::charcoal;
    DeskAccent deskAccent = DeskAccent::none;
    bool widerFocusPaper = true;
    bool soundEnabled = true;
    /// 0 silent, 1 full.
    double soundVolume = soundVolumeRange.defaultValue;
    TypewriterSound typewriterSound = TypewriterSound::classic;
    bool nightMode = false;
    double lampIntensity = lampIntensityRange.defaultValue;
    double lampWarmth = lampWarmthRange.defaultValue;

    /// Brings the real settings into their ranges; a value that is not finite takes its default.
    /// Decoding always ends with it, so stored data can never hand out NaN or infinity.
    void clamp();

    /// The rail to draw: the style's preferred rail when a non-classic style asks to match it,
    /// otherwise `rail`.
    RailFinish effectiveRailFinish() const;

    /// Where typing begins; the paper motion does not change it.
    PaperStartPosition effectivePaperStartPosition() const { return paperStartPosition; }

    friend bool operator==(const WritingPreferences &, const WritingPreferences &) = default;
};

/// The stored form: one key per field, named as the field, in declared order.
nlohmann::ordered_json toJson(const WritingPreferences &preferences);

/// Reads the stored form. Missing or null keys keep their defaults, unknown values of lenient
/// enumerations fall back to their first case, and the result is clamped. Throws
/// WritingPreferencesError when the record is not an object, a value has the wrong JSON type, or a
/// strict enumeration (paper, capsule, rail, ribbon) holds a value that names no case.
WritingPreferences writingPreferencesFromJson(const nlohmann::ordered_json &json);

/// The stored form as compact UTF-8 JSON text, as kept in the settings store.
QByteArray toJsonText(const WritingPreferences &preferences);

/// Parses UTF-8 JSON text and reads it as writingPreferencesFromJson() does; text that is not
/// JSON throws WritingPreferencesError too.
WritingPreferences writingPreferencesFromJsonText(const QByteArray &utf8);
