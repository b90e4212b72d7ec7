/*
 * Tests the Settings view through the Window helper: the sections each layout offers, which rows
 * appear under which preferences, how stored values read, that each control writes its value
 * exactly once, and that values shown from elsewhere write nothing. It also covers stopping the
 * sound preview, night styling, closing by Done or Return, and the rule that a SettingsPopUp emits
 * chosen only on user input. Preferences change either through controls found by label, which
 * count in bindings.writes, or through changeElsewhere, which must leave writes at zero.
 */
#include "StudioSettingsView.h"

#include <gtest/gtest.h>

#include "FakeSettingsBindings.h"
#include "SettingsPopUp.h"
#include "SettingsSegmentedControl.h"
#include "SettingsSliderRow.h"
#include "SettingsSwatch.h"
#include "SettingsSwitch.h"
#include "SettingsTile.h"
#include "SettingsWindow.h"

#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <functional>

TEST(StudioSettingsView, eachLayoutOffersItsOwnSections)
{
    // The first option is true for the application layouts; the second adds Storage, always as the
    // last section.
    struct Case {
        const char *name;
        StudioSettingsOptions options;
        QStringList titles;
    } cases[] = {
        {"application", {true, false}, {"Paper", "Type", "Sound", "Appearance"}},
        {"application with storage", {true, true}, {"Paper", "Type", "Sound", "Appearance", "Storage"}},
        {"letters", {false, false}, {"Paper", "Type", "Machine", "Desk", "Sound", "Light"}},
        {"letters with storage", {false, true},
            {"Paper", "Type", "Machine", "Desk", "Sound", "Light", "Storage"}},
    };
    for (const Case &c : cases) {
        Window window(c.options);
        EXPECT_EQ(window.sectionTitles(), c.titles) << c.name;
        // Every layout opens on Paper.
        EXPECT_EQ(window.view->section(), StudioSection::paper) << c.name;
    }
}

TEST(StudioSettingsView, rowsFollowTheirConditionsAndComeBackWithTheirStoredValues)
{
    // hide and show each set the one preference that decides the row; the slider values are stored
    // first so a row that comes back can be checked for them.
    struct Case {
        const char *name;
        StudioSection section;
        QString row;
        std::function<void(WritingPreferences &)> hide;
        std::function<void(WritingPreferences &)> show;
    } cases[] = {
        {"texture detail while smooth", StudioSection::paper, "Texture detail",
            [](WritingPreferences &p) { p.paperTexture = PaperTexture::smooth; },
            [](WritingPreferences &p) { p.paperTexture = PaperTexture::laid; }},
        {"relief without a mark", StudioSection::paper, "Relief",
            [](WritingPreferences &p) { p.paperEmbossing = PaperEmbossing::none; },
            [](WritingPreferences &p) { p.paperEmbossing = PaperEmbossing::sunburst; }},
        {"ink buildup with an even ribbon", StudioSection::type, "Ink buildup",
            [](WritingPreferences &p) { p.wornInk = false; },
            [](WritingPreferences &p) { p.wornInk = true; }},
        {"the buildup's note with it", StudioSection::type, "Ink buildup note",
            [](WritingPreferences &p) { p.wornInk = false; },
            [](WritingPreferences &p) { p.wornInk = true; }},
    };
    for (const Case &c : cases) {
        WritingPreferences start;
        start.textureStrength = 0.29;
        start.embossingDepth = 0.57;
        start.inkBuildup = 0.8;
        // The window starts with the row's condition off, so the row must be hidden from the first
        // layout.
        c.hide(start);
        Window window(applicationLayout(), start);
        window.view->setSection(c.section);
        EXPECT_FALSE(window.shows(c.row)) << c.name;

        WritingPreferences shown = start;
        c.show(shown);
        // Pushing the enabling value through changeElsewhere must show the row again.
        window.bindings.changeElsewhere(shown);
        EXPECT_TRUE(window.shows(c.row)) << c.name;
        // Only slider rows are checked for their stored value; the note row is not a slider, so
        // the cast finds nothing.
        if (auto *slider = window.find<SettingsSliderRow>(c.row)) {
            EXPECT_EQ(slider->value(),
                c.row == "Texture detail" ? 0.29
                    : c.row == "Relief"   ? 0.57
                                          : 0.8)
                << c.name;
        }
        // Hiding the row again must not write, even though the slider was laid out with its value.
        c.hide(shown);
        window.bindings.changeElsewhere(shown);
        EXPECT_FALSE(window.shows(c.row)) << c.name;
        EXPECT_EQ(window.bindings.writes, 0) << c.name;
    }
}

TEST(StudioSettingsView, theApplicationLayoutLeavesOutWhatItForces)
{
    Window application;
    // find returns null, so these rows are not built at all in the application layout, not merely
    // hidden.
    EXPECT_FALSE(application.find(QStringLiteral("Page layout")));
    EXPECT_FALSE(application.find(QStringLiteral("Wide margins")));
    EXPECT_FALSE(application.find(QStringLiteral("Curved upper corners")));
    EXPECT_TRUE(application.shows(QStringLiteral("Paper surface")));
    EXPECT_TRUE(application.shows(QStringLiteral("Embossing")));

    Window letters(StudioSettingsOptions {false, false});
    EXPECT_TRUE(letters.shows(QStringLiteral("Page layout")));
    EXPECT_TRUE(letters.shows(QStringLiteral("Curved upper corners")));
}

TEST(StudioSettingsView, optionalBindingsBringTheirRows)
{
    Window withBoth;
    withBoth.view->setSection(StudioSection::type);
    EXPECT_TRUE(withBoth.shows(QStringLiteral("Letter strike")));
    withBoth.view->setSection(StudioSection::light);
    EXPECT_TRUE(withBoth.shows(QStringLiteral("Theme")));

    Window without;
    without.bindings.strike.reset();
    // A second view is built over bindings whose strike is reset; the first, built in the Window
    // constructor, saw it set.
    without.view = std::make_unique<StudioSettingsView>(&without.bindings, applicationLayout(), [] {});
    without.view->setSection(StudioSection::type);
    EXPECT_FALSE(without.find(QStringLiteral("Letter strike")));
    EXPECT_TRUE(without.shows(QStringLiteral("Type size")));
}

TEST(StudioSettingsView, theSoundSectionOffersTheRecordedSetsAndDisablesWhatCannotSound)
{
    Window window;
    window.view->setSection(StudioSection::sound);
    const QList<SettingsTile *> tiles = window.view->currentPage()->findChildren<SettingsTile *>();
    // The Sound section holds exactly two tiles, soft then classic, and classic is selected by
    // default.
    ASSERT_EQ(tiles.size(), 2);
    EXPECT_EQ(tiles[0]->accessibleName(), QStringLiteral("Soft, Recorded key presses"));
    EXPECT_EQ(tiles[1]->accessibleName(), QStringLiteral("Classic, Recorded key presses and releases"));
    EXPECT_TRUE(tiles[1]->isSelected());

    struct Case {
        const char *name;
        bool soundEnabled;
        double volume;
        bool gridAndVolume;
        bool preview;
    } cases[] = {
        {"audible", true, 0.3, true, true},
        {"silent", true, 0, true, false},
        {"switched off", false, 0.3, false, false},
    };
    for (const Case &c : cases) {
        WritingPreferences p;
        p.soundEnabled = c.soundEnabled;
        p.soundVolume = c.volume;
        window.bindings.changeElsewhere(p);
        EXPECT_EQ(window.find(QStringLiteral("Sound sets"))->isEnabled(), c.gridAndVolume) << c.name;
        EXPECT_EQ(window.find(QStringLiteral("Volume"))->isEnabled(), c.gridAndVolume) << c.name;
        EXPECT_EQ(window.find(QStringLiteral("Preview sound"))->isEnabled(), c.preview) << c.name;
    }
}

TEST(StudioSettingsView, valuesReadAsTheyWereStored)
{
    const struct {
        double value;
        const char *percent;
    } percents[] = {{0.29, "29%"}, {0.57, "57%"}, {0.555, "55%"}, {0.35, "35%"}, {1, "100%"}, {0, "0%"}};
    // Values such as 0.29, 0.57 and 0.555 times 100 fall just off a whole number in double
    // arithmetic, and each must still read as listed.
    for (const auto &c : percents)
        EXPECT_EQ(SettingsSliderRow::percentText(c.value), QString::fromUtf8(c.percent)) << c.value;

    WritingPreferences p;
    p.textureStrength = 0.29;
    p.fontSize = 20;
    Window window(applicationLayout(), p);
    EXPECT_EQ(
        window.find<SettingsSliderRow>(QStringLiteral("Texture detail"))->valueText(), QStringLiteral("29%"));
    window.view->setSection(StudioSection::type);
    // Type size reads in points rather than percent.
    EXPECT_EQ(
        window.find<SettingsSliderRow>(QStringLiteral("Type size"))->valueText(), QStringLiteral("20pt"));
}

TEST(StudioSettingsView, eachControlWritesItsValueAtOnce)
{
    using Check = std::function<bool(const FakeSettingsBindings &)>;
    struct Case {
        const char *name;
        StudioSection section;
        QString control;
        std::function<void(QWidget *)> act;
        Check wrote;
    };
    // Down on a pop-up and Right on a slider each act as one user step, and each case expects the
    // value that one step gives.
    const auto nextItem = [](QWidget *w) { QTest::keyClick(w, Qt::Key_Down); };
    const auto stepUp
        = [](QWidget *w) { QTest::keyClick(static_cast<SettingsSliderRow *>(w)->slider(), Qt::Key_Right); };
    const auto click = [](QWidget *w) { static_cast<QAbstractButton *>(w)->click(); };
    const auto segment
        = [](int i) { return [i](QWidget *w) { w->findChild<SettingsSegmentedControl *>()->choose(i); }; };
    // A tolerance of 1e-12 means a slider step must land on the exact decimal, not merely close to
    // it.
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-12; };
    const Case cases[] = {
        {"texture", StudioSection::paper, "Texture", nextItem,
            [](auto &b) { return b.values.paperTexture == PaperTexture::smooth; }},
        {"texture detail", StudioSection::paper, "Texture detail", stepUp,
            [near](auto &b) { return near(b.values.textureStrength, 0.56); }},
        {"paper colour", StudioSection::paper, "Cream", click,
            [](auto &b) { return b.values.paper == PaperKind::cream; }},
        {"mark", StudioSection::paper, "Mark", nextItem,
            [](auto &b) { return b.values.paperEmbossing == PaperEmbossing::monogram; }},
        {"relief", StudioSection::paper, "Relief", stepUp,
            [near](auto &b) { return near(b.values.embossingDepth, 0.46); }},
        {"botanical margins", StudioSection::paper, "Botanical margins", click,
            [](auto &b) { return b.values.garden; }},
        {"writing font", StudioSection::type, "Writing font", nextItem,
            [](auto &b) { return b.values.writingFont == WritingFont::americanTypewriter; }},
        {"type size", StudioSection::type, "Type size", stepUp,
            [](auto &b) { return b.values.fontSize == 21; }},
        {"letter strike", StudioSection::type, "Letter strike", segment(0),
            [](auto &b) { return b.strike == LetterStrikeDirection::above; }},
        {"worn ribbon", StudioSection::type, "Worn ribbon", click, [](auto &b) { return !b.values.wornInk; }},
        {"ink buildup", StudioSection::type, "Ink buildup", stepUp,
            [near](auto &b) { return near(b.values.inkBuildup, 0.56); }},
        {"ink darkness", StudioSection::type, "Ink darkness", stepUp,
            [near](auto &b) { return near(b.values.inkStrength, 0.89); }},
        {"ribbon colour", StudioSection::type, "Oxblood", click,
            [](auto &b) { return b.values.ribbon == RibbonColor::oxblood; }},
        {"mechanical sounds", StudioSection::sound, "Mechanical sounds", click,
            [](auto &b) { return !b.values.soundEnabled; }},
        {"sound set", StudioSection::sound, "Soft", click,
            [](auto &b) { return b.values.typewriterSound == TypewriterSound::soft; }},
        {"volume", StudioSection::sound, "Volume", stepUp,
            [near](auto &b) { return near(b.values.soundVolume, 0.31); }},
        {"theme", StudioSection::light, "Theme", segment(2),
            [](auto &b) { return b.theme == SettingsAppearance::dark; }},
    };
    for (const Case &c : cases) {
        WritingPreferences start;
        // Embossing starts as botanical, so Mark's next item is monogram and the Relief row is
        // present.
        start.paperEmbossing = PaperEmbossing::botanical;
        Window window(applicationLayout(), start);
        window.view->setSection(c.section);
        QWidget *control = window.find(c.control);
        ASSERT_TRUE(control) << c.name;
        if (auto *popUp
            = window.find<SettingsPopUp>(c.control)) // the row's label names the row and its pop-up
            control = popUp;
        c.act(control);
        EXPECT_TRUE(c.wrote(window.bindings)) << c.name;
        // Each action must write exactly once.
        EXPECT_EQ(window.bindings.writes, 1) << c.name;
    }
}

TEST(StudioSettingsView, showingValuesFromElsewhereWritesNothing)
{
    // These values sit between slider steps or are otherwise unlike the defaults; displaying them
    // must not snap them and write them back.
    WritingPreferences odd;
    odd.textureStrength = 0.555; // between two slider steps
    odd.fontSize = 27.5;
    odd.paperTexture = PaperTexture::cotton;
    odd.paperEmbossing = PaperEmbossing::sunburst;
    Window window(applicationLayout(), odd);
    for (StudioSection section : window.view->visibleSections())
        window.view->setSection(section);
    EXPECT_EQ(window.bindings.writes, 0);

    WritingPreferences other;
    other.writingFont = WritingFont::ibmPlexMono;
    other.paper = PaperKind::white;
    other.ribbon = RibbonColor::midnight;
    other.typewriterSound = TypewriterSound::soft;
    other.soundVolume = 0.9;
    other.wornInk = false;
    other.nightMode = true;
    window.bindings.changeElsewhere(other);
    window.bindings.theme = SettingsAppearance::light;
    // The theme lives in its own binding, so a second changed signal is needed for the view to
    // reread it.
    window.bindings.changeElsewhere(other);
    EXPECT_EQ(window.bindings.writes, 0);
    window.view->setSection(StudioSection::type);
    EXPECT_EQ(window.find<SettingsPopUp>(QStringLiteral("Writing font"))->currentText(),
        QStringLiteral("IBM Plex Mono"));
    EXPECT_TRUE(window.find<SettingsSwatch>(QStringLiteral("Midnight"))->isSelected());
    window.view->setSection(StudioSection::light);
    // Index 1 of the theme control is light, as index 2 was dark in the write test.
    EXPECT_EQ(window.find<SettingsSegmentedControl>(QStringLiteral("Theme"))->selectedIndex(), 1);
}

TEST(StudioSettingsView, theSoundPreviewStopsWheneverWhatItPlaysNoLongerHolds)
{
    struct Case {
        const char *name;
        std::function<void(Window &)> event;
    } cases[] = {
        {"another section", [](Window &w) { w.view->sectionPicker()->choose(1); }},
        {"sound off",
            [](Window &w) { w.find<SettingsSwitch>(QStringLiteral("Mechanical sounds"))->click(); }},
        {"another set", [](Window &w) { w.find<SettingsTile>(QStringLiteral("Soft"))->click(); }},
        {"the volume",
            [](Window &w) {
                QTest::keyClick(w.find<SettingsSliderRow>(QStringLiteral("Volume"))->slider(), Qt::Key_Left);
            }},
        {"the window hides", [](Window &w) { w.view->hide(); }},
    };
    // Each case starts a preview, then makes one change that should end it; stops must grow past
    // its count taken after the preview started.
    for (const Case &c : cases) {
        Window window;
        window.view->show();
        window.view->setSection(StudioSection::sound);
        window.find<QPushButton>(QStringLiteral("Preview sound"))->click();
        ASSERT_EQ(window.bindings.previews, 1) << c.name;
        const int before = window.bindings.stops;
        c.event(window);
        EXPECT_GT(window.bindings.stops, before) << c.name;
    }

    // What the sound does not hear leaves it playing.
    Window window;
    window.view->setSection(StudioSection::sound);
    const int before = window.bindings.stops;
    WritingPreferences p;
    p.paper = PaperKind::cream;
    p.fontSize = 24;
    window.bindings.changeElsewhere(p);
    EXPECT_EQ(window.bindings.stops, before);
}

TEST(StudioSettingsView, byNightTheApplicationsWindowTurnsDark)
{
    WritingPreferences night;
    night.nightMode = true;
    Window application(applicationLayout(), night);
    // Night mode turns the application layout dark, its palette and pop-ups included.
    EXPECT_TRUE(application.view->nightStyling());
    EXPECT_EQ(application.view->palette().color(QPalette::Window), QColor(37, 39, 35));
    EXPECT_EQ(application.view->settingsInk(), QColor(229, 229, 219));
    EXPECT_TRUE(application.find<SettingsPopUp>(QStringLiteral("Texture"))->isDark());

    // The letter layout stays light whatever the paper does.
    Window letters(StudioSettingsOptions {false, false}, night);
    EXPECT_FALSE(letters.view->nightStyling());
    EXPECT_EQ(letters.view->palette().color(QPalette::Window), QColor(0xEE, 0xEC, 0xD9));
    EXPECT_FALSE(letters.find<SettingsPopUp>(QStringLiteral("Texture"))->isDark());

    // Day comes back at once when the paper turns light elsewhere.
    application.bindings.changeElsewhere(WritingPreferences {});
    EXPECT_EQ(application.view->palette().color(QPalette::Window), QColor(0xEE, 0xEC, 0xD9));
    EXPECT_FALSE(application.find<SettingsPopUp>(QStringLiteral("Texture"))->isDark());
}

TEST(SettingsStyling, nightAndDayColours)
{
    const SettingsStyling night = SettingsStyling::forNight(true);
    EXPECT_EQ(night.ink, QColor(229, 229, 219));
    EXPECT_EQ(night.muted, QColor(182, 185, 170));
    EXPECT_EQ(night.background, QColor(37, 39, 35));
    EXPECT_NEAR(night.cardFill.alphaF(), 0.045, 0.002);
    const SettingsStyling day = SettingsStyling::forNight(false);
    EXPECT_EQ(day.ink, QColor(0x36, 0x3B, 0x32));
    EXPECT_EQ(day.muted, QColor(0x7C, 0x7F, 0x6D));
    EXPECT_EQ(day.background, QColor(0xEE, 0xEC, 0xD9));
    EXPECT_NEAR(day.cardFill.alphaF(), 0.3, 0.002);
    // The accent is the same in both stylings.
    EXPECT_EQ(night.accent, day.accent);
    EXPECT_EQ(night.palette().color(QPalette::Highlight), QColor(0x73, 0x81, 0x68));
}

TEST(StudioSettingsView, doneAndReturnClose)
{
    Window window;
    // Done calls the close callback Window passed in, which counts in closes.
    window.view->doneButton()->click();
    EXPECT_EQ(window.closes, 1);
    window.view->show();
    window.view->activateWindow();
    // A key press needs an active window to have a focus widget, so the test waits for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.view.get()));
    window.view->setSection(StudioSection::paper);
    window.find<SettingsPopUp>(QStringLiteral("Texture"))->setFocus();
    // Return with a pop-up focused must close the view without changing the pop-up, so writes
    // stays 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(window.closes, 2);
    EXPECT_EQ(window.bindings.writes, 0);
}

TEST(SettingsPopUp, fillingAndSelectingFromCodeIsNotAChoice)
{
    SettingsPopUp popUp(QStringLiteral("Mark"));
    int chosen = 0;
    QObject::connect(&popUp, &SettingsPopUp::chosen, [&chosen] { ++chosen; });
    popUp.setChoices({"None", "Botanical"});
    popUp.setSelectedIndex(1);
    popUp.setChoices({"None", "Botanical", "Monogram"});
    popUp.setSelectedIndex(2);
    // Setting choices and the selected index from code must not emit chosen; only the Up key press
    // that follows does.
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(popUp.currentText(), QStringLiteral("Monogram"));
    EXPECT_EQ(popUp.accessibleName(), QStringLiteral("Mark"));
    QTest::keyClick(&popUp, Qt::Key_Up);
    EXPECT_EQ(chosen, 1);
}
