/*
 * Checks the JSON coding of writing preferences and two derived values. Encoding writes every key
 * in declared order. Decoding starts from the defaults and fills only the keys present and
 * non-null. It clamps real numbers into range and lets lenient enumerations fall back to their
 * first case. It throws WritingPreferencesError, with a kind and a key, for strict enumerations,
 * wrong value kinds, non-object records and unreadable text. The helpers decode and decodeFailure
 * wrap the decoder, and the parameterised suites run one check over every key, every real field
 * and every fallback.
 */
#include "WritingPreferences.h"

#include <gtest/gtest.h>

#include "WritingPreferencesError.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

WritingPreferences decode(const Json &json)
{
    return writingPreferencesFromJson(json);
}

// Runs the decoder expecting a throw and returns the error's kind, copying its key into key when a
// pointer is given. If decoding succeeds it records a test failure and returns a value-initialised
// kind, so the caller's own comparison still runs.
WritingPreferencesError::Kind decodeFailure(const Json &json, QString *key = nullptr)
{
    try {
        decode(json);
    } catch (const WritingPreferencesError &error) {
        if (key)
            *key = error.key();
        return error.kind();
    }
    ADD_FAILURE() << "decoded without error: " << json.dump();
    return {};
}

// The stored form of the defaults, written out independently of the code: keys, order, value kinds.
const char *const defaultsText
    = R"({"mechanismStyle":"classic","matchRailToStyle":true,"paper":"ivory",)"
      R"("paperStartPosition":"top","paperMotion":"sheet","paperTexture":"classic",)"
      R"("textureStrength":0.55,"paperEmbossing":"none","embossingDepth":0.45,)"
      R"("capsule":"porcelain","rail":"steel","ribbon":"carbon","fontSize":20.0,)"
      R"("writingFont":"courier","inkStrength":0.88,"wornInk":true,"inkBuildup":0.55,)"
      R"("wideMargins":true,"curvedPaper":true,"garden":false,"deskFinish":"charcoal",)"
      R"("deskAccent":"none","widerFocusPaper":true,"soundEnabled":true,)"
      R"("soundVolume":0.3,"typewriterSound":"classic","nightMode":false,)"
      R"("lampIntensity":0.82,"lampWarmth":0.65})";

TEST(WritingPreferencesCodingTest, EncodesTheDefaultsWithEveryKeyInDeclaredOrder)
{
    // Both encoders must produce byte-identical text, with the keys in the listed order and
    // fontSize shown as 20.0, a real rather than an integer.
    EXPECT_EQ(toJson(WritingPreferences {}).dump(), std::string(defaultsText));
    EXPECT_EQ(toJsonText(WritingPreferences {}), QByteArray(defaultsText));
}

TEST(WritingPreferencesCodingTest, EmptyOrAllNullRecordDecodesToTheDefaults)
{
    EXPECT_EQ(decode(Json::object()), WritingPreferences {});

    // Every value of the full default record becomes null; a null key counts as absent and takes
    // its default.
    Json allNull = Json::parse(defaultsText);
    for (auto &value : allNull)
        value = nullptr;
    EXPECT_EQ(decode(allNull), WritingPreferences {});
}

TEST(WritingPreferencesCodingTest, MissingFlagsTakeTheirOwnDefaults)
{
    // Only fontSize is given, so each flag must come from its own default: soundEnabled true,
    // garden and nightMode false.
    const auto decoded = decode(Json::parse(R"({"fontSize": 18})"));
    EXPECT_TRUE(decoded.soundEnabled);
    EXPECT_FALSE(decoded.garden);
    EXPECT_FALSE(decoded.nightMode);
    EXPECT_EQ(decoded.fontSize, 18);
}

TEST(WritingPreferencesCodingTest, IgnoresKeysItDoesNotKnow)
{
    // The unknown key holding an array is skipped without error, while the known key beside it
    // still decodes.
    const auto decoded = decode(Json::parse(R"({"futureSetting": [1, 2], "garden": true})"));
    WritingPreferences expected;
    expected.garden = true;
    EXPECT_EQ(decoded, expected);
}

// Each key, set to a value other than its default, must land in its own field and come back
// under the same key: a key missing from the coder or two keys sharing a field fail here.
struct FieldCase {
    const char *key;
    const char *value; // JSON
};

class WritingPreferencesFieldTest : public testing::TestWithParam<FieldCase> { };

// Decodes a record holding only the case's key, then checks three things. The result differs from
// the defaults, so the key was read at all. Encoding gives the default record with just that key's
// value replaced. A round trip through text loses nothing.
TEST_P(WritingPreferencesFieldTest, DecodesIntoItsOwnFieldAndEncodesBackUnderTheSameKey)
{
    const FieldCase &c = GetParam();
    const Json value = Json::parse(c.value);
    const WritingPreferences decoded = decode(Json {{c.key, value}});

    // This holds only because every case's value differs from that key's default.
    EXPECT_NE(decoded, WritingPreferences {});
    Json expected = Json::parse(defaultsText);
    // operator[] on an existing key replaces the value in place, so the expected record keeps the
    // declared key order.
    expected[c.key] = value;
    EXPECT_EQ(toJson(decoded), expected);
    EXPECT_EQ(writingPreferencesFromJsonText(toJsonText(decoded)), decoded);
}

// There is one instance per key, and the name generator uses the key itself, so each key must
// appear once and be a valid test name.
INSTANTIATE_TEST_SUITE_P(EveryField, WritingPreferencesFieldTest,
    testing::Values(FieldCase {"mechanismStyle", R"("roseQuartz")"}, FieldCase {"matchRailToStyle", "false"},
        FieldCase {"paper", R"("white")"}, FieldCase {"paperStartPosition", R"("bottom")"},
        FieldCase {"paperMotion", R"("roll")"}, FieldCase {"paperTexture", R"("cotton")"},
        FieldCase {"textureStrength", "0.25"}, FieldCase {"paperEmbossing", R"("sunburst")"},
        FieldCase {"embossingDepth", "0.75"}, FieldCase {"capsule", R"("terracotta")"},
        FieldCase {"rail", R"("brass")"}, FieldCase {"ribbon", R"("oxblood")"},
        FieldCase {"fontSize", "24.5"}, FieldCase {"writingFont", R"("typewriterCondensed")"},
        FieldCase {"inkStrength", "0.5"}, FieldCase {"wornInk", "false"}, FieldCase {"inkBuildup", "0.125"},
        FieldCase {"wideMargins", "false"}, FieldCase {"curvedPaper", "false"}, FieldCase {"garden", "true"},
        FieldCase {"deskFinish", R"("leather")"}, FieldCase {"deskAccent", R"("linenLamps")"},
        FieldCase {"widerFocusPaper", "false"}, FieldCase {"soundEnabled", "false"},
        FieldCase {"soundVolume", "1.0"}, FieldCase {"typewriterSound", R"("electric")"},
        FieldCase {"nightMode", "true"}, FieldCase {"lampIntensity", "0.25"},
        FieldCase {"lampWarmth", "0.0"}),
    [](const auto &info) { return std::string(info.param.key); });

TEST(WritingPreferencesCodingTest, RoundTripsAValueThatDiffersEverywhere)
{
    // Every field gets a value other than its default, so a swapped or dropped field cannot hide
    // behind an equal default.
    WritingPreferences p;
    p.mechanismStyle = MechanismStyle::wildflower;
    p.matchRailToStyle = false;
    p.paper = PaperKind::cream;
    p.paperStartPosition = PaperStartPosition::bottom;
    p.paperMotion = PaperMotion::roll;
    p.paperTexture = PaperTexture::laid;
    p.textureStrength = 0.1;
    p.paperEmbossing = PaperEmbossing::monogram;
    p.embossingDepth = 1;
    p.capsule = CapsuleFinish::graphite;
    p.rail = RailFinish::charcoal;
    p.ribbon = RibbonColor::midnight;
    p.fontSize = 15;
    p.writingFont = WritingFont::ibmPlexMono;
    p.inkStrength = 0.35;
    p.wornInk = false;
    p.inkBuildup = 0.3333333333333333;
    p.wideMargins = false;
    p.curvedPaper = false;
    p.garden = true;
    p.deskFinish = DeskFinish::oak;
    p.deskAccent = DeskAccent::brassLamps;
    p.widerFocusPaper = false;
    p.soundEnabled = false;
    p.soundVolume = 0;
    p.typewriterSound = TypewriterSound::office;
    p.nightMode = true;
    p.lampIntensity = 1;
    p.lampWarmth = 0.1 + 0.2; // not exactly representable: the text form must keep every bit

    // The same value goes through both the Json tree and its text form, so a loss in the text step
    // alone shows up here.
    EXPECT_EQ(decode(toJson(p)), p);
    EXPECT_EQ(writingPreferencesFromJsonText(toJsonText(p)), p);
}

// Ranges, bounds and defaults as the settings documentation states them.
struct RealField {
    const char *key;
    // A pointer to the double member, so one parameterised test can write and read any of the real
    // fields.
    double WritingPreferences::*member;
    double minimum;
    double maximum;
    double defaultValue;
};

// Each row gives the key, the member, the allowed range and the default; the defaults must agree
// with defaultsText.
const RealField realFields[] = {
    {"textureStrength", &WritingPreferences::textureStrength, 0, 1, 0.55},
    {"embossingDepth", &WritingPreferences::embossingDepth, 0, 1, 0.45},
    {"fontSize", &WritingPreferences::fontSize, 15, 28, 20},
    {"inkStrength", &WritingPreferences::inkStrength, 0.35, 1, 0.88},
    {"inkBuildup", &WritingPreferences::inkBuildup, 0, 1, 0.55},
    {"soundVolume", &WritingPreferences::soundVolume, 0, 1, 0.3},
    {"lampIntensity", &WritingPreferences::lampIntensity, 0.25, 1, 0.82},
    {"lampWarmth", &WritingPreferences::lampWarmth, 0, 1, 0.65},
};

class WritingPreferencesClampTest : public testing::TestWithParam<RealField> { };

TEST_P(WritingPreferencesClampTest, KeepsTheValueInRangeAndReplacesNonFiniteByTheDefault)
{
    const RealField &f = GetParam();
    // For fontSize, for example, mid is (15 + 28) / 2 = 21.5, which must pass through unchanged.
    const double mid = (f.minimum + f.maximum) / 2;
    const struct {
        double input;
        double expected;
    } cases[] = {
        {f.minimum - 0.01, f.minimum},
        {f.maximum + 0.01, f.maximum},
        {f.minimum, f.minimum},
        {f.maximum, f.maximum},
        {mid, mid},
        {-1e308, f.minimum},
        {1e308, f.maximum},
        {std::numeric_limits<double>::denorm_min(),
            std::max(f.minimum, std::numeric_limits<double>::denorm_min())},
        {nan, f.defaultValue},
        {inf, f.defaultValue},
        {-inf, f.defaultValue},
    };
    // ±1e308 are finite and so clamp to a bound, while NaN and both infinities take the default
    // instead. The smallest positive subnormal stays as it is where the minimum is 0, and rises to
    // the minimum elsewhere, for example to 15 for fontSize.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << f.key << " = " << c.input);
        WritingPreferences p;
        p.*f.member = c.input;
        p.clamp();
        EXPECT_EQ(p.*f.member, c.expected);

        // Only this field moves.
        WritingPreferences expected;
        expected.*f.member = c.expected;
        EXPECT_EQ(p, expected);

        // Decoding ends with the same clamp (nlohmann keeps NaN and infinity in a value).
        EXPECT_EQ(decode(Json {{f.key, c.input}}).*f.member, c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(RealFields, WritingPreferencesClampTest, testing::ValuesIn(realFields),
    [](const auto &info) { return std::string(info.param.key); });

TEST(WritingPreferencesCodingTest, ClampsOutOfRangeStoredNumbers)
{
    const auto decoded = decode(Json::parse(R"({"fontSize": 40, "inkStrength": 0.1, "lampIntensity": 0,)"
                                            R"( "soundVolume": 1.5, "lampWarmth": -3})"));
    // Each value is pulled to the nearer bound of its range: 40 to 28, 0.1 to 0.35, 0 to 0.25, 1.5
    // to 1 and -3 to 0.
    EXPECT_EQ(decoded.fontSize, 28);
    EXPECT_EQ(decoded.inkStrength, 0.35);
    EXPECT_EQ(decoded.lampIntensity, 0.25);
    EXPECT_EQ(decoded.soundVolume, 1);
    EXPECT_EQ(decoded.lampWarmth, 0);
    EXPECT_EQ(decode(Json::parse(R"({"fontSize": 3})")).fontSize, 15);
}

TEST(WritingPreferencesCodingTest, AcceptsIntegerAndHugeIntegerNumbersForReals)
{
    EXPECT_EQ(decode(Json::parse(R"({"fontSize": 17})")).fontSize, 17);
    // The largest unsigned and smallest signed 64-bit integers are read as numbers and clamped to
    // 28 and 15. 1e-400 is smaller than any positive double, and it is still clamped up to 15.
    EXPECT_EQ(decode(Json::parse(R"({"fontSize": 18446744073709551615})")).fontSize, 28);
    EXPECT_EQ(decode(Json::parse(R"({"fontSize": -9223372036854775808})")).fontSize, 15);
    EXPECT_EQ(decode(Json::parse(R"({"fontSize": 1e-400})")).fontSize, 15);
}

TEST(WritingPreferencesCodingTest, NumberTooLargeForADoubleMakesTheTextUnreadable)
{
    // These exponents overflow a double while the text is parsed, so reading fails as
    // malformedJson before any clamp can apply.
    for (const char *text : {R"({"fontSize": 1e400})", R"({"soundVolume": -1e400})"}) {
        SCOPED_TRACE(text);
        try {
            writingPreferencesFromJsonText(text);
            ADD_FAILURE() << "decoded";
        } catch (const WritingPreferencesError &error) {
            EXPECT_EQ(error.kind(), WritingPreferencesError::Kind::malformedJson);
        }
    }
}

// Unknown raw values of lenient enumerations fall back to the first case; matching is exact.
struct LenientCase {
    const char *key;
    const char *raw;
    WritingPreferences expected;
};

// Builds the defaults with one member changed; both parameters are deduced, so it serves any
// member pointer with a matching value.
WritingPreferences with(auto member, auto value)
{
    WritingPreferences p;
    p.*member = value;
    return p;
}

class WritingPreferencesLenientTest : public testing::TestWithParam<LenientCase> { };

TEST_P(WritingPreferencesLenientTest, DecodesToTheExpectedCase)
{
    const LenientCase &c = GetParam();
    // Each case builds a one-key record and compares the whole result, so a fallback must leave
    // every other field at its default.
    EXPECT_EQ(decode(Json {{c.key, c.raw}}), c.expected) << c.key << " = " << c.raw;
}

// Matching is case-sensitive and does not trim, so Copper, Bottom, ROLL and "roll " all fall back
// while the exact spellings decode. An empty string, the near miss brasslamps and the spaced name
// Courier New fall back too.
INSTANTIATE_TEST_SUITE_P(Fallbacks, WritingPreferencesLenientTest,
    testing::Values(LenientCase {"mechanismStyle", "chrome", {}},
        LenientCase {"mechanismStyle", "Copper", {}},
        LenientCase {
            "mechanismStyle", "copper", with(&WritingPreferences::mechanismStyle, MechanismStyle::copper)},
        LenientCase {"paperStartPosition", "Bottom", {}}, LenientCase {"paperStartPosition", "middle", {}},
        LenientCase {"paperStartPosition", "bottom",
            with(&WritingPreferences::paperStartPosition, PaperStartPosition::bottom)},
        LenientCase {"paperMotion", "ROLL", {}}, LenientCase {"paperMotion", "roll ", {}},
        LenientCase {"paperMotion", "roll", with(&WritingPreferences::paperMotion, PaperMotion::roll)},
        LenientCase {"paperTexture", "linen", {}}, LenientCase {"paperEmbossing", "", {}},
        LenientCase {"writingFont", "comicSans", {}}, LenientCase {"writingFont", "Courier New", {}},
        LenientCase {"typewriterSound", "typewriter", {}}, LenientCase {"deskFinish", "marble", {}},
        LenientCase {"deskAccent", "brasslamps", {}}));

TEST(WritingPreferencesCodingTest, FallbackTouchesOnlyTheUnreadableKey)
{
    Json json = Json::parse(defaultsText);
    json["writingFont"] = "helvetica";
    json["deskAccent"] = "sprig";
    json["fontSize"] = 26;
    // helvetica falls back to courier, while sprig and 26 are kept, so one fallback does not reset
    // the rest of the record.
    const auto decoded = decode(json);
    EXPECT_EQ(decoded.writingFont, WritingFont::courier);
    EXPECT_EQ(decoded.deskAccent, DeskAccent::sprig);
    EXPECT_EQ(decoded.fontSize, 26);
}

TEST(WritingPreferencesCodingTest, UnknownValueOfAStrictEnumerationFailsTheWholeDecode)
{
    const struct {
        const char *key;
        const char *raw;
    } cases[] = {{"paper", "blue"}, {"paper", "Ivory"}, {"capsule", "gold"}, {"rail", "chrome"},
        {"ribbon", "red"}, {"ribbon", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " = " << c.raw);
        Json json = Json::parse(defaultsText);
        // Each case starts from the full default record, so only the one bad value can fail the
        // decode; the thrown error must carry that key.
        json[c.key] = c.raw;
        QString key;
        // For these strict keys even a case change, as in Ivory, or an empty string fails the
        // decode, unlike the lenient keys above.
        EXPECT_EQ(decodeFailure(json, &key), WritingPreferencesError::Kind::dataCorrupted);
        EXPECT_EQ(key, QString::fromLatin1(c.key));
    }
}

TEST(WritingPreferencesCodingTest, ValueOfTheWrongKindFailsTheWholeDecode)
{
    const struct {
        const char *key;
        const char *value;
    } cases[] = {
        {"wornInk", R"("true")"},
        {"soundEnabled", "1"},
        {"garden", "0"},
        {"fontSize", R"("20")"},
        {"fontSize", "true"},
        {"lampWarmth", "[0.5]"},
        {"soundVolume", "{}"},
        {"paper", "0"},
        {"writingFont", "3"},
        {"mechanismStyle", "[]"},
        {"deskAccent", R"({"a":1})"},
        {"paperMotion", "false"},
    };
    // Booleans accept neither strings nor numbers. Reals accept neither strings, booleans, arrays
    // nor objects. Enumerations, strict or lenient, accept only strings. A wrong kind is a
    // typeMismatch even on a key where an unknown string would only fall back.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " = " << c.value);
        QString key;
        EXPECT_EQ(decodeFailure(Json {{c.key, Json::parse(c.value)}}, &key),
            WritingPreferencesError::Kind::typeMismatch);
        EXPECT_EQ(key, QString::fromLatin1(c.key));
    }
}

TEST(WritingPreferencesCodingTest, RecordThatIsNotAnObjectIsATypeMismatch)
{
    for (const char *text : {"[]", "null", "3", R"("fontSize")", "true", R"([{"fontSize": 20}])"}) {
        SCOPED_TRACE(text);
        // key starts non-empty, so the check below proves that the error carried an empty key, not
        // that decodeFailure left the string untouched.
        QString key = QStringLiteral("unset");
        EXPECT_EQ(decodeFailure(Json::parse(text), &key), WritingPreferencesError::Kind::typeMismatch);
        EXPECT_TRUE(key.isEmpty());
    }
}

TEST(WritingPreferencesCodingTest, TextThatIsNotJsonIsMalformed)
{
    // Each text fails while parsing: empty input, an unclosed object, a trailing comma, text after
    // the value, a bare NaN (JSON has no such literal), bytes that are not valid UTF-8, and a NUL
    // byte kept in the array by its explicit length.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("{"),
        QByteArray(R"({"fontSize": 20,})"),
        QByteArray(R"({"fontSize": 20} trailing)"),
        QByteArray(R"({"fontSize": NaN})"),
        QByteArray("{\"paper\": \"iv\xff\xfeory\"}"),
        QByteArray("{\"paper\": \"ivory\0\"}", 17),
    };
    for (const QByteArray &text : cases) {
        SCOPED_TRACE(text.toStdString());
        try {
            writingPreferencesFromJsonText(text);
            ADD_FAILURE() << "decoded";
        } catch (const WritingPreferencesError &error) {
            EXPECT_EQ(error.kind(), WritingPreferencesError::Kind::malformedJson);
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
}

TEST(WritingPreferencesCodingTest, RawValueWithAnEmbeddedNulNamesNoCase)
{
    // A JSON escape can smuggle a NUL into the text; it must not match the prefix before it.
    EXPECT_EQ(decodeFailure(Json::parse(R"({"paper": "ivory\u0000"})")),
        WritingPreferencesError::Kind::dataCorrupted);
    // A lenient key treats the same trick as an unknown value and falls back to courier instead of
    // failing.
    EXPECT_EQ(decode(Json::parse(R"({"writingFont": "menlo\u0000x"})")).writingFont, WritingFont::courier);
}

TEST(WritingPreferencesErrorTest, MessageNamesTheKeyAndWhatItHeld)
{
    try {
        decode(Json::parse(R"({"wornInk": "yes"})"));
        FAIL() << "decoded";
    } catch (const WritingPreferencesError &error) {
        // The message must name the key and the kind of value found, which is text for a string.
        EXPECT_TRUE(error.message().contains(QStringLiteral("wornInk"))) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("text"))) << error.what();
        // what() must return the same characters as message().
        EXPECT_STREQ(error.what(), error.message().toStdString().c_str());
    }
}

TEST(WritingPreferencesTest, EffectiveRailFinishFollowsTheStyleOnlyWhenAskedAndNotClassic)
{
    const struct {
        MechanismStyle style;
        bool match;
        RailFinish rail;
        RailFinish expected;
    } cases[] = {
        {MechanismStyle::copper, true, RailFinish::steel, RailFinish::charcoal},
        {MechanismStyle::copper, true, RailFinish::brass, RailFinish::charcoal},
        {MechanismStyle::copper, false, RailFinish::steel, RailFinish::steel},
        {MechanismStyle::walnut, true, RailFinish::steel, RailFinish::brass},
        {MechanismStyle::seaGlass, true, RailFinish::charcoal, RailFinish::steel},
        {MechanismStyle::classic, true, RailFinish::brass, RailFinish::brass},
        {MechanismStyle::classic, false, RailFinish::charcoal, RailFinish::charcoal},
    };
    // With matching on and a non-classic style, the style alone decides the rail: copper gives
    // charcoal, walnut brass and seaGlass steel. With matching off, or with the classic style, the
    // stored rail is used.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.style).toStdString() << " match " << c.match);
        WritingPreferences p;
        p.mechanismStyle = c.style;
        p.matchRailToStyle = c.match;
        p.rail = c.rail;
        EXPECT_EQ(p.effectiveRailFinish(), c.expected);
    }
}

TEST(WritingPreferencesTest, EffectiveStartPositionIgnoresThePaperMotion)
{
    WritingPreferences p;
    p.paperStartPosition = PaperStartPosition::bottom;
    p.paperMotion = PaperMotion::roll;
    EXPECT_EQ(p.effectivePaperStartPosition(), PaperStartPosition::bottom);
    p.paperMotion = PaperMotion::sheet;
    EXPECT_EQ(p.effectivePaperStartPosition(), PaperStartPosition::bottom);
}

} // namespace
