#include "WritingFontLookup.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>

#include <cmath>
#include <limits>

namespace {

QString familyOf(const QFont &font)
{
    QString family = QFontInfo(font).family();
    // Fontconfig may add a foundry ("Nimbus Mono PS [urw]").
    const qsizetype bracket = family.indexOf(QLatin1String(" ["));
    return bracket > 0 ? family.left(bracket) : family;
}

TEST(WritingFontLookupTest, ChoosesTheFirstInstalledCandidate)
{
    const struct {
        WritingFont font;
        QStringList installed;
        QString expected;
    } cases[] = {
        // The design's own names win over look-alikes, in their listed order.
        {WritingFont::courierNew, {"Courier", "Courier New", "Liberation Mono"}, "Courier New"},
        {WritingFont::courierNew, {"Courier", "Liberation Mono"}, "Courier"},
        {WritingFont::courierNew, {"Nimbus Mono PS", "Liberation Mono"}, "Liberation Mono"},
        {WritingFont::courier, {"Liberation Mono", "Nimbus Mono PS"}, "Nimbus Mono PS"},
        {WritingFont::monaco, {"DejaVu Sans Mono", "Menlo"}, "Menlo"},
        {WritingFont::typewriterLight, {"Special Elite", "American Typewriter"}, "American Typewriter"},
        {WritingFont::americanTypewriter, {"Special Elite", "DejaVu Sans Mono"}, "Special Elite"},
        // Matching is by exact name (the lookup's own check is case-insensitive, not this fake).
        {WritingFont::ibmPlexMono, {"IBM Plex Mono"}, "IBM Plex Mono"},
        // Without any candidate, monospaced designs fall back to a Courier look-alike ...
        {WritingFont::ibmPlexMono, {"Nimbus Mono PS", "DejaVu Serif"}, "Nimbus Mono PS"},
        {WritingFont::menlo, {"Liberation Mono"}, "Liberation Mono"},
        // ... and Georgia never becomes a typewriter face: it goes to the system serif instead.
        {WritingFont::georgia, {"Nimbus Mono PS", "Liberation Mono"}, QString()},
        {WritingFont::georgia, {"DejaVu Serif", "Gelasio"}, "Gelasio"},
        {WritingFont::menlo, {}, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.font).toStdString() + " with " + c.installed.join(", ").toStdString());
        EXPECT_EQ(WritingFontLookup::chooseFamily(
                      c.font, [&](const QString &f) { return c.installed.contains(f); }),
            c.expected);
    }
}

TEST(WritingFontLookupTest, SubstitutesDoNotCountAsInstalled)
{
    // Fontconfig answers any name with some font; only a real match counts.
    EXPECT_FALSE(WritingFontLookup::isInstalled(QStringLiteral("No Such Typeface 4711")));
    const QString real = familyOf(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    EXPECT_TRUE(WritingFontLookup::isInstalled(real)) << real.toStdString();
}

TEST(WritingFontLookupTest, BundledFontsProvideTheTypewriterAndPlexFaces)
{
    const QStringList families = WritingFontLookup::registerBundledFonts();
    EXPECT_TRUE(families.contains(QStringLiteral("IBM Plex Mono"))) << families.join(", ").toStdString();
    EXPECT_TRUE(families.contains(QStringLiteral("Special Elite"))) << families.join(", ").toStdString();
    EXPECT_EQ(WritingFontLookup::registerBundledFonts(), families);

    for (const WritingFont font :
        {WritingFont::americanTypewriter, WritingFont::typewriterLight, WritingFont::typewriterCondensed}) {
        EXPECT_EQ(familyOf(WritingFontLookup::font(font, 20)), QStringLiteral("Special Elite"));
    }
    EXPECT_EQ(
        familyOf(WritingFontLookup::font(WritingFont::ibmPlexMono, 20)), QStringLiteral("IBM Plex Mono"));
}

TEST(WritingFontLookupTest, ReportsTheFamilyTheFontReallyUses)
{
    WritingFontLookup::registerBundledFonts();
    for (const WritingFont font : allCases<WritingFont>()) {
        SCOPED_TRACE(rawValue(font).toStdString());
        const QString resolved = WritingFontLookup::resolvedFamily(font);
        EXPECT_FALSE(resolved.isEmpty());
        EXPECT_EQ(resolved, familyOf(WritingFontLookup::font(font, 13)));
        const QString chosen = WritingFontLookup::chooseFamily(font, &WritingFontLookup::isInstalled);
        if (!chosen.isEmpty()) {
            EXPECT_EQ(resolved.compare(chosen, Qt::CaseInsensitive), 0) << chosen.toStdString();
        }
    }
}

TEST(WritingFontLookupTest, UsesDebianLookAlikesForMacDesigns)
{
    WritingFontLookup::registerBundledFonts();
    const struct {
        WritingFont font;
        const char *expected;
    } cases[] = {
        {WritingFont::courier, "Nimbus Mono PS"},
        {WritingFont::courierNew, "Liberation Mono"},
        {WritingFont::menlo, "DejaVu Sans Mono"},
        {WritingFont::monaco, "DejaVu Sans Mono"},
        {WritingFont::georgia, "DejaVu Serif"},
    };
    for (const auto &c : cases) {
        const QString expected = QString::fromLatin1(c.expected);
        ASSERT_TRUE(WritingFontLookup::isInstalled(expected)) << c.expected << " (scripts/setup installs it)";
        EXPECT_EQ(WritingFontLookup::resolvedFamily(c.font), expected) << rawValue(c.font).toStdString();
    }
}

// Debian's Courier Prime files all claim to be "Regular", so a careless lookup types the whole
// page in bold italic. Whatever family wins, the face itself must be upright and regular.
TEST(WritingFontLookupTest, ResolvesEveryDesignToAnUprightRegularFace)
{
    WritingFontLookup::registerBundledFonts();
    for (const WritingFont font : {WritingFont::courier, WritingFont::courierNew, WritingFont::menlo,
             WritingFont::georgia, WritingFont::ibmPlexMono}) {
        const QFont resolved = WritingFontLookup::font(font, 16);
        const QByteArray os2 = QRawFont::fromFont(resolved).fontTable("OS/2");
        if (os2.size() >= 64) {
            const int selection = (quint8(os2.at(62)) << 8) | quint8(os2.at(63));
            EXPECT_EQ(selection & 0x21, 0)
                << rawValue(font).toStdString() << " resolves to a bold or italic face";
        } else {
            // Type 1 faces carry no OS/2 table; fontconfig's description of them is reliable.
            const QFontInfo info(resolved);
            EXPECT_FALSE(info.italic() || info.bold()) << rawValue(font).toStdString();
        }
    }
}

TEST(WritingFontLookupTest, BuildsTheFontAtTheSanitisedPointSize)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double requested;
        double expected;
    } cases[] = {{0, 1}, {-4, 1}, {17.5, 17.5}, {28, 28}, {nan, 20}, {inf, 20}, {-inf, 20}};
    for (const auto &c : cases) {
        for (const WritingFont font : {WritingFont::courierNew, WritingFont::georgia}) {
            const QFont built = WritingFontLookup::font(font, c.requested);
            EXPECT_EQ(built.pointSizeF(), c.expected) << c.requested;
        }
    }
}

TEST(WritingFontLookupTest, LightAndCondensedCutsAskForTheirFace)
{
    WritingFontLookup::registerBundledFonts();
    const QFont regular = WritingFontLookup::font(WritingFont::americanTypewriter, 20);
    const QFont light = WritingFontLookup::font(WritingFont::typewriterLight, 20);
    const QFont condensed = WritingFontLookup::font(WritingFont::typewriterCondensed, 20);
    EXPECT_EQ(light.weight(), QFont::Light);
    EXPECT_EQ(regular.weight(), QFont::Normal);

    // Special Elite has no condensed face, so the narrower cut is drawn narrower.
    ASSERT_EQ(familyOf(condensed), familyOf(regular));
    const QString sample = QStringLiteral("The quick brown fox");
    EXPECT_LT(QFontMetricsF(condensed).horizontalAdvance(sample),
        0.9 * QFontMetricsF(regular).horizontalAdvance(sample));
}

TEST(WritingFontLookupTest, FollowsFontsAddedOrRemovedWhileRunning)
{
    WritingFontLookup::registerBundledFonts();
    ASSERT_EQ(WritingFontLookup::resolvedFamily(WritingFont::ibmPlexMono), QStringLiteral("IBM Plex Mono"));

    // Without the bundled faces the designs fall back to installed look-alikes, not to whatever
    // fontconfig substitutes for a name that has gone.
    QFontDatabase::removeAllApplicationFonts();
    for (const WritingFont font : {WritingFont::ibmPlexMono, WritingFont::americanTypewriter}) {
        SCOPED_TRACE(rawValue(font).toStdString());
        const QString fallback = WritingFontLookup::chooseFamily(font, &WritingFontLookup::isInstalled);
        ASSERT_FALSE(fallback.isEmpty());
        EXPECT_EQ(WritingFontLookup::resolvedFamily(font), fallback);
    }

    // Registering again brings them back, also for the answers cached a moment ago.
    EXPECT_FALSE(WritingFontLookup::registerBundledFonts().isEmpty());
    EXPECT_EQ(WritingFontLookup::resolvedFamily(WritingFont::ibmPlexMono), QStringLiteral("IBM Plex Mono"));
    EXPECT_EQ(
        WritingFontLookup::resolvedFamily(WritingFont::americanTypewriter), QStringLiteral("Special Elite"));
}

} // namespace
