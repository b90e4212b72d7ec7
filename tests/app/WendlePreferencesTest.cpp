/*
 * Tests of WendlePreferences over QSettings in a temporary directory and a FakeAppearance standing
 * in for the desktop. They cover defaults on a first launch and how stored text that is not one of
 * the known words falls back. They also cover the writing preferences kept as JSON, where some
 * fields are forced to fixed values on load, and changes written back under their keys. The rest
 * checks the signals that stop key sounds or request a preview, and how the appearance choice, the
 * desktop's darkness and the paper's night mode interact. Store's load() builds fresh preferences
 * over one settings object; storedAfterRestart flushes it and reads through a second QSettings, as
 * a later launch would.
 */
#include "settings/WendlePreferences.h"

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "FakeAppearance.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

struct Store {
    QTemporaryDir dir;
    QSettings settings {dir.filePath(QStringLiteral("Wendle.conf")), QSettings::IniFormat};
    FakeAppearance appearance;

    // Returned as a prvalue, so the caller's object is built in place with no copy or move.
    WendlePreferences load() { return WendlePreferences(&settings, &appearance); }
    // What a later launch reads back from disk.
    QVariant storedAfterRestart(const QString &key)
    {
        settings.sync();
        return QSettings(settings.fileName(), QSettings::IniFormat).value(key);
    }
};

} // namespace

TEST(WendlePreferences, aFirstLaunchGetsTheDefaultsWithTheDocumentValuesForced)
{
    Store store;
    const WendlePreferences preferences = store.load();
    EXPECT_TRUE(preferences.showsWordCount());
    EXPECT_EQ(preferences.strikeDirection(), LetterStrikeDirection::below);
    EXPECT_EQ(preferences.appearance(), WendleAppearance::system);
    // The loaded writing preferences equal a default-constructed set with curvedPaper set to
    // false.
    WritingPreferences expected;
    expected.curvedPaper = false;
    EXPECT_EQ(preferences.writing(), expected);
}

TEST(WendlePreferences, storedTextOtherThanTheKnownWordsFallsBack)
{
    const struct {
        QVariant strike;
        LetterStrikeDirection direction;
        QVariant appearance;
        WendleAppearance expectedAppearance;
        QVariant wordCount;
        bool shows;
    } cases[] = {
        {QStringLiteral("above"), LetterStrikeDirection::above, QStringLiteral("light"),
            WendleAppearance::light, false, false},
        {QStringLiteral("Above"), LetterStrikeDirection::below, QStringLiteral("dark"),
            WendleAppearance::dark, QStringLiteral("false"), false},
        {QStringLiteral("up"), LetterStrikeDirection::below, QStringLiteral("Dark"), WendleAppearance::system,
            QStringLiteral("no"), true},
        {QStringLiteral("below"), LetterStrikeDirection::below, QStringLiteral("sepia"),
            WendleAppearance::system, 0, true},
    };
    for (const auto &c : cases) {
        Store store;
        store.settings.setValue(WendlePreferences::strikeDirectionKey, c.strike);
        store.settings.setValue(WendlePreferences::appearanceKey, c.appearance);
        store.settings.setValue(WendlePreferences::showsWordCountKey, c.wordCount);
        // Written out and reread through a new QSettings, so each value comes back as the ini
        // file's text rather than the variant type it was set with.
        store.settings.sync();
        QSettings reread(store.settings.fileName(), QSettings::IniFormat);
        const WendlePreferences preferences(&reread, &store.appearance);
        EXPECT_EQ(preferences.strikeDirection(), c.direction) << qPrintable(c.strike.toString());
        EXPECT_EQ(preferences.appearance(), c.expectedAppearance) << qPrintable(c.appearance.toString());
        EXPECT_EQ(preferences.showsWordCount(), c.shows) << qPrintable(c.wordCount.toString());
    }
}

TEST(WendlePreferences, storedWritingPreferencesKeepTheirChoicesButNotThoseTheApplicationForces)
{
    // Each field is set away from its default so the test can tell kept choices from forced ones.
    WritingPreferences stored;
    stored.fontSize = 24;
    stored.writingFont = WritingFont::ibmPlexMono;
    stored.paperMotion = PaperMotion::roll;
    stored.paperStartPosition = PaperStartPosition::bottom;
    stored.wideMargins = false;
    stored.curvedPaper = true;

    const struct {
        TypewriterSound stored;
        TypewriterSound loaded;
    } sounds[] = {{TypewriterSound::electric, TypewriterSound::classic},
        {TypewriterSound::soft, TypewriterSound::soft}, {TypewriterSound::crisp, TypewriterSound::classic}};
    for (const auto &sound : sounds) {
        Store store;
        stored.typewriterSound = sound.stored;
        store.settings.setValue(WendlePreferences::writingKey, QString::fromUtf8(toJsonText(stored)));
        const WritingPreferences loaded = store.load().writing();
        EXPECT_EQ(loaded.typewriterSound, sound.loaded);
        // Whatever was stored, paper motion, start position, wide margins and curved paper load as
        // fixed values; font size and font keep the stored choice.
        EXPECT_EQ(loaded.paperMotion, PaperMotion::sheet);
        EXPECT_EQ(loaded.paperStartPosition, PaperStartPosition::top);
        EXPECT_TRUE(loaded.wideMargins);
        EXPECT_FALSE(loaded.curvedPaper);
        EXPECT_EQ(loaded.fontSize, 24);
        EXPECT_EQ(loaded.writingFont, WritingFont::ibmPlexMono);
    }

    // Bytes are read as well as text; damaged data gives the defaults.
    Store bytes;
    // Stored here as a byte array rather than text; the font size still survives.
    bytes.settings.setValue(WendlePreferences::writingKey, toJsonText(stored));
    EXPECT_EQ(bytes.load().writing().fontSize, 24);
    Store damaged;
    // Truncated JSON yields the default set, shown here by the font size.
    damaged.settings.setValue(WendlePreferences::writingKey, QStringLiteral("{\"fontSize\": "));
    EXPECT_EQ(damaged.load().writing().fontSize, WritingPreferences().fontSize);
}

TEST(WendlePreferences, changesAreStoredUnderTheirKeysForTheNextLaunch)
{
    Store store;
    WendlePreferences preferences = store.load();
    // Loading writes nothing; the writing key appears only once a change is stored.
    EXPECT_FALSE(store.settings.contains(WendlePreferences::writingKey));

    preferences.setShowsWordCount(false);
    preferences.setStrikeDirection(LetterStrikeDirection::below); // unchanged, stored all the same
    WritingPreferences writing = preferences.writing();
    writing.inkStrength = 0.5;
    preferences.setWriting(writing);

    EXPECT_EQ(
        store.storedAfterRestart(WendlePreferences::showsWordCountKey).toString(), QStringLiteral("false"));
    EXPECT_EQ(
        store.storedAfterRestart(WendlePreferences::strikeDirectionKey).toString(), QStringLiteral("below"));
    // The JSON is read back as text and converted to bytes for parsing.
    const QByteArray json = store.storedAfterRestart(WendlePreferences::writingKey).toString().toUtf8();
    const WritingPreferences reread = writingPreferencesFromJsonText(json);
    EXPECT_EQ(reread, writing);
    EXPECT_FALSE(reread.curvedPaper); // the forced value went into the store with the change

    QSettings again(store.settings.fileName(), QSettings::IniFormat);
    const WendlePreferences relaunched(&again, &store.appearance);
    EXPECT_FALSE(relaunched.showsWordCount());
    EXPECT_EQ(relaunched.writing(), writing);
}

TEST(WendlePreferences, keySoundsStopWhenSoundIsSwitchedOffSilencedOrChanged)
{
    const struct {
        const char *change;
        std::function<void(WritingPreferences &)> apply;
        bool stops;
    } cases[] = {
        {"sound off", [](WritingPreferences &w) { w.soundEnabled = false; }, true},
        {"other set", [](WritingPreferences &w) { w.typewriterSound = TypewriterSound::soft; }, true},
        {"volume to zero", [](WritingPreferences &w) { w.soundVolume = 0; }, true},
        {"quieter", [](WritingPreferences &w) { w.soundVolume = 0.1; }, false},
        {"other font", [](WritingPreferences &w) { w.writingFont = WritingFont::georgia; }, false},
    };
    for (const auto &c : cases) {
        Store store;
        WendlePreferences preferences = store.load();
        // The spy is attached after loading, so only the signal from setWriting is counted.
        QSignalSpy stops(&preferences, &WendlePreferences::keySoundsStopRequested);
        WritingPreferences writing = preferences.writing();
        c.apply(writing);
        preferences.setWriting(writing);
        EXPECT_EQ(stops.count(), c.stops ? 1 : 0) << c.change;
    }
}

TEST(WendlePreferences, previewPlaysTheChosenSetOnlyWhenSoundIsAudible)
{
    Store store;
    WendlePreferences preferences = store.load();
    QSignalSpy previews(&preferences, &WendlePreferences::soundPreviewRequested);
    WritingPreferences writing = preferences.writing();
    writing.typewriterSound = TypewriterSound::soft;
    writing.soundVolume = 0.7;
    preferences.setWriting(writing);
    preferences.previewSound();
    ASSERT_EQ(previews.count(), 1);
    // The preview carries the chosen sound set first and the volume second.
    EXPECT_EQ(previews.at(0).at(0).value<TypewriterSound>(), TypewriterSound::soft);
    EXPECT_EQ(previews.at(0).at(1).toDouble(), 0.7);

    // Zero volume and switched-off sound each suppress the preview, so the count stays at one.
    writing.soundVolume = 0;
    preferences.setWriting(writing);
    preferences.previewSound();
    writing.soundVolume = 0.7;
    writing.soundEnabled = false;
    preferences.setWriting(writing);
    preferences.previewSound();
    EXPECT_EQ(previews.count(), 1);
}

TEST(WendlePreferences, thePaperFollowsTheDesktopWhenTheAppearanceIsSystem)
{
    Store store;
    WendlePreferences preferences = store.load();
    // observeAppearance follows later desktop changes, and applyAppearance sets night mode from
    // the current state.
    preferences.observeAppearance();
    preferences.applyAppearance();
    EXPECT_FALSE(preferences.writing().nightMode);

    store.appearance.switchDesktop(true);
    // Polled rather than checked at once, allowing the change to arrive after switchDesktop
    // returns.
    EXPECT_TRUE(waitUntil([&] { return preferences.writing().nightMode; }));
    store.appearance.switchDesktop(false);
    EXPECT_TRUE(waitUntil([&] { return !preferences.writing().nightMode; }));
}

TEST(WendlePreferences, toggleDarkModeChoosesTheOppositeOfWhatThePaperShows)
{
    Store store;
    // The desktop is dark before loading, so applying the system appearance gives night paper.
    store.appearance.desktopDark = true;
    WendlePreferences preferences = store.load();
    preferences.applyAppearance();
    ASSERT_TRUE(preferences.writing().nightMode);

    // Dark paper under "system" goes to light, not back to system.
    preferences.toggleDarkMode();
    EXPECT_EQ(preferences.appearance(), WendleAppearance::light);
    EXPECT_FALSE(preferences.writing().nightMode);
    EXPECT_EQ(store.storedAfterRestart(WendlePreferences::appearanceKey).toString(), QStringLiteral("light"));

    preferences.toggleDarkMode();
    // From light, toggling chooses dark and turns night mode on.
    EXPECT_EQ(preferences.appearance(), WendleAppearance::dark);
    EXPECT_TRUE(preferences.writing().nightMode);
}

TEST(WendlePreferences, toggleDarkModeBringsBackLightPaperThatTheCapsuleDarkened)
{
    Store store;
    WendlePreferences preferences = store.load();
    preferences.setAppearance(WendleAppearance::light);
    // The capsule switches night mode on by itself; the application stays light.
    WritingPreferences writing = preferences.writing();
    writing.nightMode = true;
    preferences.setWriting(writing);

    // The toggle goes by what the paper shows: the paper is dark although the appearance is light,
    // so toggling keeps light and switches night mode off.
    preferences.toggleDarkMode();
    EXPECT_EQ(preferences.appearance(), WendleAppearance::light);
    EXPECT_FALSE(preferences.writing().nightMode);
}
