/*
 * Converts WritingPreferences to and from its JSON record and keeps its real settings in range.
 * forEachField is the single list of keys and fields: toJson walks it with the encodeValue
 * overloads, and writingPreferencesFromJson walks it with the decodeValue overloads, each picked
 * by the field's type (bool, double or a SettingsEnum). Decoding starts from a default-constructed
 * value, so absent or null keys keep their defaults, and it always ends with clamp(). The text
 * entry points wrap these with nlohmann's dump and non-throwing parse, and each failure they raise
 * is a WritingPreferencesError.
 */
#include "WritingPreferences.h"

#include "MechanismMaterial.h"
#include "WritingPreferencesError.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

using Json = nlohmann::ordered_json;

// The one list of stored keys, in declared order; encoding and decoding both walk it.
template<typename Preferences, typename Visitor> void forEachField(Preferences &p, Visitor &&visit)
{
    // A new field needs one visit line here, and its type must match an encodeValue and a
    // decodeValue overload; its position here sets its place in the ordered JSON output.
    visit("mechanismStyle", p.mechanismStyle);
    visit("matchRailToStyle", p.matchRailToStyle);
    visit("paper", p.paper);
    visit("paperStartPosition", p.paperStartPosition);
    visit("paperMotion", p.paperMotion);
    visit("paperTexture", p.paperTexture);
    visit("textureStrength", p.textureStrength);
    visit("paperEmbossing", p.paperEmbossing);
    visit("embossingDepth", p.embossingDepth);
    visit("capsule", p.capsule);
    visit("rail", p.rail);
    visit("ribbon", p.ribbon);
    visit("fontSize", p.fontSize);
    visit("writingFont", p.writingFont);
    visit("inkStrength", p.inkStrength);
    visit("wornInk", p.wornInk);
    visit("inkBuildup", p.inkBuildup);
    visit("wideMargins", p.wideMargins);
    visit("curvedPaper", p.curvedPaper);
    visit("garden", p.garden);
    visit("deskFinish", p.deskFinish);
    visit("deskAccent", p.deskAccent);
    visit("widerFocusPaper", p.widerFocusPaper);
    visit("soundEnabled", p.soundEnabled);
    visit("soundVolume", p.soundVolume);
    visit("typewriterSound", p.typewriterSound);
    visit("nightMode", p.nightMode);
    visit("lampIntensity", p.lampIntensity);
    visit("lampWarmth", p.lampWarmth);
}

// The default is applied before clamping because std::clamp returns a NaN unchanged; e.g. for
// fontSize, NaN or +infinity becomes 20, 40 becomes 28 and 3 becomes 15.
void clampReal(double &value, const WritingPreferences::Range &range)
{
    if (!std::isfinite(value))
        value = range.defaultValue;
    value = std::clamp(value, range.minimum, range.maximum);
}

// The phrase used in error messages: all three JSON number kinds read "a number", and anything
// else, such as a null top-level value, reads "an unreadable value".
const char *kindName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::boolean:
        return "a true/false value";
    case Json::value_t::string:
        return "text";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::array:
        return "a list";
    case Json::value_t::object:
        return "a record";
    default:
        return "an unreadable value";
    }
}

// For example, fontSize holding "big" gives the detail "holds text where a number belongs." under
// the key fontSize.
[[noreturn]] void throwMismatch(const char *key, const Json &value, const char *expected)
{
    throw WritingPreferencesError(WritingPreferencesError::Kind::typeMismatch, QString::fromLatin1(key),
        QStringLiteral("holds %1 where %2 belongs.")
            .arg(QLatin1String(kindName(value)), QLatin1String(expected)));
}

void decodeValue(const char *key, const Json &value, bool &out)
{
    if (!value.is_boolean())
        throwMismatch(key, value, "true or false");
    out = value.get<bool>();
}

void decodeValue(const char *key, const Json &value, double &out)
{
    // Integers count as numbers; out-of-range and non-finite values are left to clamp().
    if (!value.is_number())
        throwMismatch(key, value, "a number");
    out = value.get<double>();
}

// Only strings are accepted. An unknown string either takes the enumeration's first case (lenient
// traits) or throws dataCorrupted, chosen at compile time; e.g. writingFont "papyrus" becomes
// courier.
template<SettingsEnum E> void decodeValue(const char *key, const Json &value, E &out)
{
    if (!value.is_string())
        throwMismatch(key, value, "text");
    const auto &raw = value.get_ref<const Json::string_t &>();
    // Reads the JSON string's UTF-8 bytes through a view, without building a QString first.
    if (const auto decoded = fromRawValue<E>(std::string_view(raw))) {
        out = *decoded;
        return;
    }
    if constexpr (SettingsEnumTraits<E>::decoding == SettingsDecoding::lenient) {
        out = firstCase<E>();
    } else {
        // The unknown raw text is quoted in the message so the stored value can be seen.
        throw WritingPreferencesError(WritingPreferencesError::Kind::dataCorrupted, QString::fromLatin1(key),
            QStringLiteral("holds \u201c%1\u201d, which names no known choice.")
                .arg(QString::fromUtf8(raw.data(), qsizetype(raw.size()))));
    }
}

void encodeValue(Json &out, const char *key, bool value)
{
    out[key] = value;
}

void encodeValue(Json &out, const char *key, double value)
{
    out[key] = value;
}

// Stores the case's raw value text, which fromRawValue turns back into the case on decoding.
template<SettingsEnum E> void encodeValue(Json &out, const char *key, E value)
{
    out[key] = std::string(rawValueUtf8(value));
}

} // namespace

// Only the eight double fields need this; bools and enumerations already hold valid values once
// decoded.
void WritingPreferences::clamp()
{
    clampReal(textureStrength, textureStrengthRange);
    clampReal(embossingDepth, embossingDepthRange);
    clampReal(fontSize, fontSizeRange);
    clampReal(inkStrength, inkStrengthRange);
    clampReal(inkBuildup, inkBuildupRange);
    clampReal(soundVolume, soundVolumeRange);
    clampReal(lampIntensity, lampIntensityRange);
    clampReal(lampWarmth, lampWarmthRange);
}

// A classic style always uses rail, whatever matchRailToStyle says; any other style with the flag
// set ignores rail for the material's preferredRail.
RailFinish WritingPreferences::effectiveRailFinish() const
{
    if (mechanismStyle != MechanismStyle::classic && matchRailToStyle)
        return material(mechanismStyle).preferredRail;
    return rail;
}

nlohmann::ordered_json toJson(const WritingPreferences &preferences)
{
    // Every field is written, so the result holds every key, even those still at their default.
    Json json = Json::object();
    forEachField(preferences, [&](const char *key, const auto &value) { encodeValue(json, key, value); });
    return json;
}

WritingPreferences writingPreferencesFromJson(const nlohmann::ordered_json &json)
{
    // The error carries an empty key, so message() uses its key-less form.
    if (!json.is_object()) {
        throw WritingPreferencesError(WritingPreferencesError::Kind::typeMismatch, QString(),
            QStringLiteral("the data holds %1 where a record belongs.").arg(QLatin1String(kindName(json))));
    }
    // Keys left untouched by the loop below keep these defaults.
    WritingPreferences preferences;
    forEachField(preferences, [&](const char *key, auto &field) {
        const auto found = json.find(key);
        // A null value counts the same as a missing key.
        if (found == json.end() || found->is_null())
            return;
        // A throw here abandons the whole decode; no partly read value is returned.
        decodeValue(key, *found, field);
    });
    preferences.clamp();
    return preferences;
}

QByteArray toJsonText(const WritingPreferences &preferences)
{
    return QByteArray::fromStdString(toJson(preferences).dump());
}

WritingPreferences writingPreferencesFromJsonText(const QByteArray &utf8)
{
    // With exceptions off, bad syntax yields a discarded value instead of a parse exception, which
    // is turned into malformedJson below.
    const auto json = Json::parse(utf8.cbegin(), utf8.cend(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) {
        throw WritingPreferencesError(WritingPreferencesError::Kind::malformedJson, QString(),
            QStringLiteral("the data is not valid JSON."));
    }
    return writingPreferencesFromJson(json);
}
