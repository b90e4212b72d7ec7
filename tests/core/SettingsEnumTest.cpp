/*
 * Checks every settings enum through one typed suite: each case has a distinct, non-empty raw
 * value that reads back to that case, has a non-empty label and, where the enum has subtitles, a
 * non-empty subtitle. Reading raw values must be an exact match, and each case must hash on its
 * own so a QSet holds them all. Plain tests then fix the order the cases are listed in, the rule
 * that one-word labels are the capitalised raw value, the labels and subtitles that do not follow
 * that rule, and the per-enum lookup functions that take a QString.
 */
#include <gtest/gtest.h>

#include "MechanismMaterial.h"
#include "WritingPreferences.h"

#include <QSet>

namespace {

// Empty fixture; it exists only to carry the enum type through the typed tests.
template<typename E> class SettingsEnumTest : public testing::Test {
};

using SettingsEnums = testing::Types<PaperKind, PaperStartPosition, PaperMotion, PaperTexture, PaperEmbossing,
    CapsuleFinish, RailFinish, RibbonColor, WritingFont, TypewriterSound, DeskFinish, DeskAccent,
    MechanismStyle, MechanismTexture>;
// Each test below runs once for every enum in SettingsEnums.
TYPED_TEST_SUITE(SettingsEnumTest, SettingsEnums);

TYPED_TEST(SettingsEnumTest, RawValuesAreDistinctAndReadBackToTheirCase)
{
    QSet<QString> seen;
    // Raw values must be unique within an enum, or reading one back could not pick a single case.
    for (const TypeParam value : allCases<TypeParam>()) {
        const QString raw = rawValue(value);
        EXPECT_FALSE(raw.isEmpty());
        EXPECT_FALSE(seen.contains(raw)) << raw.toStdString();
        seen.insert(raw);
        EXPECT_EQ(fromRawValue<TypeParam>(raw), value) << raw.toStdString();
        EXPECT_FALSE(label(value).isEmpty()) << raw.toStdString();
        // Only enums that satisfy SettingsEnumWithSubtitles are checked for subtitles.
        if constexpr (SettingsEnumWithSubtitles<TypeParam>) {
            EXPECT_FALSE(subtitle(value).isEmpty()) << raw.toStdString();
        }
    }
}

TYPED_TEST(SettingsEnumTest, RawValuesMatchExactly)
{
    // The last case is used; the upper-cased form, added spaces, one character removed, a trailing
    // NUL and the empty string must all be rejected.
    const QString raw = rawValue(allCases<TypeParam>().back());
    const QStringList nearMisses = {raw.toUpper(), QString(raw + QLatin1Char(' ')),
        QString(QLatin1Char(' ') + raw), raw.chopped(1), QString(raw + QChar(0)), QString()};
    for (const QString &near : nearMisses) {
        EXPECT_EQ(fromRawValue<TypeParam>(near), std::nullopt) << near.toStdString();
    }
}

TYPED_TEST(SettingsEnumTest, HashesByCase)
{
    // If two cases hashed or compared alike, the set would hold fewer entries than allCases lists.
    QSet<TypeParam> set;
    for (const TypeParam value : allCases<TypeParam>())
        set.insert(value);
    EXPECT_EQ(std::size_t(set.size()), allCases<TypeParam>().size());
}

// Lists the raw values in the order allCases gives them.
template<typename E> QStringList rawValues()
{
    QStringList raws;
    for (const E value : allCases<E>())
        raws << rawValue(value);
    return raws;
}

// The order of allCases is the order the settings list them, so a reorder fails here.
TEST(SettingsEnumTest, CasesAreListedInTheOrderTheSettingsShowThem)
{
    EXPECT_EQ(rawValues<PaperKind>(), QStringList({"ivory", "cream", "white"}));
    EXPECT_EQ(
        rawValues<CapsuleFinish>(), QStringList({"porcelain", "sage", "cobalt", "terracotta", "graphite"}));
    EXPECT_EQ(rawValues<WritingFont>(),
        QStringList({"courier", "americanTypewriter", "menlo", "georgia", "courierNew", "typewriterLight",
            "typewriterCondensed", "monaco", "ibmPlexMono"}));
    EXPECT_EQ(rawValues<DeskAccent>(),
        QStringList({"none", "sprig", "paperclip", "envelope", "brassLamps", "linenLamps"}));
    EXPECT_EQ(rawValues<MechanismStyle>(),
        QStringList({"classic", "brushedSteel", "champagne", "walnut", "porcelain", "midnight", "roseQuartz",
            "seaGlass", "lavender", "racingGreen", "copper", "wildflower"}));
}

// The label must be the raw value with its first letter upper-cased, as "ivory" becomes "Ivory";
// cases listed in exceptions are skipped.
template<typename E> void expectCapitalizedLabels(std::initializer_list<E> exceptions = {})
{
    for (const E value : allCases<E>()) {
        if (std::find(exceptions.begin(), exceptions.end(), value) != exceptions.end())
            continue;
        const QString raw = rawValue(value);
        EXPECT_EQ(label(value), raw.left(1).toUpper() + raw.mid(1)) << raw.toStdString();
    }
}

TEST(SettingsEnumTest, OneWordLabelsAreTheCapitalizedRawValue)
{
    expectCapitalizedLabels<PaperKind>();
    expectCapitalizedLabels<PaperStartPosition>();
    expectCapitalizedLabels<PaperTexture>();
    expectCapitalizedLabels<PaperEmbossing>();
    expectCapitalizedLabels<CapsuleFinish>();
    expectCapitalizedLabels<RailFinish>();
    expectCapitalizedLabels<RibbonColor>();
    expectCapitalizedLabels<TypewriterSound>();
    // oak is skipped because its label, "Honey Oak", is checked in the next test.
    expectCapitalizedLabels<DeskFinish>({DeskFinish::oak});
}

TEST(SettingsEnumTest, LabelsAndSubtitlesThatAreNotDerivedFromTheRawValue)
{
    // Pairs each label or subtitle with the exact text it must have, written as UTF-8.
    const struct {
        QString actual;
        const char *expected;
    } cases[] = {
        {label(PaperMotion::roll), "Paper roll"},
        {label(DeskFinish::oak), "Honey Oak"},
        {subtitle(DeskFinish::leather), "Warm brown leather with a fine natural grain"},
        {label(DeskAccent::sprig), "Botanical sprig"},
        {label(DeskAccent::brassLamps), "Paired bronze lamps"},
        {label(WritingFont::typewriterCondensed), "Typewriter Condensed"},
        {label(WritingFont::ibmPlexMono), "IBM Plex Mono"},
        {subtitle(PaperEmbossing::monogram), "A small Tollaby imprint"},
        {label(MechanismStyle::roseQuartz), "Rose Quartz"},
        // The separator is a middle dot with a space either side.
        {subtitle(MechanismStyle::brushedSteel), "Satin metal \u00b7 fine ribs"},
        {subtitle(MechanismStyle::wildflower), "Cream enamel \u00b7 tiny blooms"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
    // Checks the separator by its code point, so a look-alike character in the text would fail.
    EXPECT_EQ(subtitle(MechanismStyle::copper).at(15), QChar(0x00b7));
}

TEST(SettingsEnumTest, NamedLookupsAcceptQStrings)
{
    // The named lookups are case-sensitive like fromRawValue: "Cream" is rejected.
    EXPECT_EQ(paperKindFromRawValue(QStringLiteral("cream")), PaperKind::cream);
    EXPECT_EQ(paperKindFromRawValue(QStringLiteral("Cream")), std::nullopt);
    EXPECT_EQ(writingFontFromRawValue(QStringLiteral("courierNew")), WritingFont::courierNew);
    EXPECT_EQ(mechanismStyleFromRawValue(QStringLiteral("seaGlass")), MechanismStyle::seaGlass);
    EXPECT_EQ(deskAccentFromRawValue(QStringLiteral("linenLamps")), DeskAccent::linenLamps);
    // An unpaired surrogate must not be mistaken for anything.
    EXPECT_EQ(paperMotionFromRawValue(QString(QChar(0xd800))), std::nullopt);
}

} // namespace
