/*
 * Drives the letter desk's Settings view, built through the Window helper over in-memory bindings,
 * through its Machine, Desk, Light and Storage sections and its footer, and renders the desk and
 * night-lamp previews to images. Each test builds a Window with chosen starting preferences,
 * switches section with setSection, then finds controls by label and checks their text,
 * accessibility strings, visibility and selection. Clicks must reach the bindings as exactly one
 * write, while values set at start or pushed through changeElsewhere must count none. Pixel checks
 * grab images as ARGB32 and compare colours or mean lightness at fixed points.
 */
#include <gtest/gtest.h>

#include "DeskAppearancePreview.h"
#include "MachinePreview.h"
#include "MechanismStylePicker.h"
#include "MechanismStyleTile.h"
#include "NightLampPreview.h"
#include "SettingsCases.h"
#include "SettingsPopUp.h"
#include "SettingsSliderRow.h"
#include "SettingsStyling.h"
#include "SettingsSwatch.h"
#include "SettingsSwitch.h"
#include "SettingsTile.h"
#include "SettingsWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Returns the single child of type T on the current page, or null when there are none or several,
// so asserting the result also proves there is just one.
template<typename T> T *only(const Window &window)
{
    const QList<T *> all = window.view->currentPage()->findChildren<T *>();
    return all.size() == 1 ? all.first() : nullptr;
}

// Converting to ARGB32 gives pixel() and pixelColor() one fixed format to read whatever the grab
// produced.
QImage picture(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Averages HSL lightness, from 0 to 1, over every pixel of area with both edges included; an area
// with no pixels gives 0 instead of dividing by zero.
double meanLightness(const QImage &image, const QRect &area)
{
    double sum = 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++count)
            sum += QColor(image.pixel(x, y)).lightnessF();
    return count ? sum / count : 0;
}

} // namespace

TEST(LetterSettingsSections, tappingAStyleTileChoosesItAndSaysSo)
{
    Window window(letterLayout());
    window.view->setSection(StudioSection::machine);
    auto *picker = only<MechanismStylePicker>(window);
    ASSERT_TRUE(picker);
    const QList<MechanismStyleTile *> tiles = picker->findChildren<MechanismStyleTile *>();
    // All twelve styles are tiles of the one picker, found as its children.
    ASSERT_EQ(tiles.size(), 12);

    MechanismStyleTile *copper = picker->tile(MechanismStyle::copper);
    // The accessible name joins style and description with a comma, the tool tip with a colon.
    EXPECT_EQ(copper->accessibleName(), QStringLiteral("Copper, Hammered metal · patina"));
    EXPECT_EQ(copper->toolTip(), QStringLiteral("Copper: Hammered metal · patina"));
    EXPECT_EQ(copper->whatsThis(),
        QStringLiteral(
            "Applies this style to the moving capsule and rail. Your writing and lamp settings are "
            "unchanged."));
    // Before any click the default classic style is the selected tile.
    EXPECT_EQ(copper->accessibleDescription(), QStringLiteral("Not selected"));
    EXPECT_EQ(picker->tile(MechanismStyle::classic)->accessibleDescription(), QStringLiteral("Selected"));

    // One click writes copper once; the loop then checks every tile, so a selection left on any
    // other tile would fail.
    QTest::mouseClick(copper, Qt::LeftButton);
    EXPECT_EQ(window.bindings.values.mechanismStyle, MechanismStyle::copper);
    EXPECT_EQ(window.bindings.writes, 1);
    for (MechanismStyleTile *tile : tiles)
        EXPECT_EQ(tile->accessibleDescription(),
            tile == copper ? QStringLiteral("Selected") : QStringLiteral("Not selected"))
            << qPrintable(tile->text());

    // The check mark is drawn in the top trailing corner of the chosen tile only.
    const auto markColour = [](MechanismStyleTile *tile) {
        // Sizing to the hint puts the sample point at the same place on every tile: 14 pixels in
        // from the right edge and 11 down.
        tile->resize(tile->sizeHint());
        return picture(*tile).pixelColor(tile->width() - 8 - 6, 8 + 3);
    };
    const QColor mark(113, 128, 103);
    const QColor chosen = markColour(copper);
    // The chosen tile's pixel must lie within a summed channel difference of 12 from the mark
    // colour, and the classic tile's must differ from it.
    EXPECT_LT(std::abs(chosen.red() - mark.red()) + std::abs(chosen.green() - mark.green())
            + std::abs(chosen.blue() - mark.blue()),
        12);
    EXPECT_NE(markColour(picker->tile(MechanismStyle::classic)), chosen);

    // Tapping the chosen style again changes nothing, so nothing is written.
    QTest::mouseClick(copper, Qt::LeftButton);
    EXPECT_EQ(window.bindings.writes, 1);
}

TEST(LetterSettingsSections, theFinishesCardFollowsTheStyleAndTheRailMatch)
{
    // Each case sets a style and the rail match and expects the capsule swatches, the match
    // switch, the rail menu and the fixed rail text to show or not; an empty railText means the
    // text label is hidden.
    struct Case {
        const char *name;
        MechanismStyle style;
        bool match;
        bool capsuleColours;
        bool matchSwitch;
        bool railMenu;
        QString railText;
    } cases[] = {
        {"classic offers its capsule colours and any rail", MechanismStyle::classic, true, true, false, true,
            {}},
        {"a style matching its rail names it", MechanismStyle::copper, true, false, true, false,
            capitalised(rawValue(material(MechanismStyle::copper).preferredRail))},
        {"a style with its own rail offers the menu", MechanismStyle::copper, false, false, true, true, {}},
    };
    for (const Case &c : cases) {
        WritingPreferences start;
        start.mechanismStyle = c.style;
        start.matchRailToStyle = c.match;
        // The rail starts as charcoal so a visible menu can be checked to show it.
        start.rail = RailFinish::charcoal;
        Window window(letterLayout(), start);
        window.view->setSection(StudioSection::machine);
        EXPECT_EQ(window.shows(QStringLiteral("Capsule colour")), c.capsuleColours) << c.name;
        EXPECT_EQ(window.shows(QStringLiteral("Match rail to style")), c.matchSwitch) << c.name;
        auto *menu = window.find<SettingsPopUp>(QStringLiteral("Rail finish"));
        ASSERT_TRUE(menu) << c.name;
        // The view is never shown here, so visibility is asked relative to the view rather than
        // with isVisible.
        EXPECT_EQ(menu->isVisibleTo(window.view.get()), c.railMenu) << c.name;
        if (c.railMenu) {
            EXPECT_EQ(menu->currentText(), QStringLiteral("Charcoal")) << c.name;
        }
        auto *text = window.find<QLabel>(QStringLiteral("Rail finish text"));
        ASSERT_TRUE(text) << c.name;
        EXPECT_EQ(text->isVisibleTo(window.view.get()), !c.railText.isEmpty()) << c.name;
        if (!c.railText.isEmpty()) {
            EXPECT_EQ(text->text(), c.railText) << c.name;
        }
        // Building the view and laying out the Machine section must not write anything back.
        EXPECT_EQ(window.bindings.writes, 0) << c.name;
    }

    // Choosing classic brings the swatches back at once; a swatch writes its colour.
    WritingPreferences copper;
    copper.mechanismStyle = MechanismStyle::copper;
    Window window(letterLayout(), copper);
    window.view->setSection(StudioSection::machine);
    // Clicking the classic tile writes the style, and the Capsule colour row must appear without
    // changeElsewhere being called.
    QTest::mouseClick(
        window.find<MechanismStylePicker>(QStringLiteral("Slider styles"))->tile(MechanismStyle::classic),
        Qt::LeftButton);
    ASSERT_TRUE(window.shows(QStringLiteral("Capsule colour")));
    // The Cobalt swatch then writes its colour straight into the bindings.
    window.find<SettingsSwatch>(QStringLiteral("Cobalt"))->click();
    EXPECT_EQ(window.bindings.values.capsule, CapsuleFinish::cobalt);
}

TEST(LetterSettingsSections, aDeskSceneIsChosenOnlyWithBothItsFinishAndItsLamps)
{
    // selected names the scene tile that should be chosen, or is null when the finish and accent
    // match no scene.
    struct Case {
        DeskFinish finish;
        DeskAccent accent;
        const char *selected;
    } cases[] = {
        {DeskFinish::leather, DeskAccent::brassLamps, "Leather study"},
        {DeskFinish::leather, DeskAccent::linenLamps, nullptr},
        {DeskFinish::walnut, DeskAccent::brassLamps, "Walnut study"},
        {DeskFinish::oak, DeskAccent::linenLamps, "Warm oak"},
        {DeskFinish::oak, DeskAccent::brassLamps, nullptr},
        {DeskFinish::charcoal, DeskAccent::none, nullptr},
    };
    const QStringList scenes {
        QStringLiteral("Leather study"), QStringLiteral("Walnut study"), QStringLiteral("Warm oak")};
    for (const Case &c : cases) {
        WritingPreferences start;
        start.deskFinish = c.finish;
        start.deskAccent = c.accent;
        Window window(letterLayout(), start);
        window.view->setSection(StudioSection::desk);
        for (const QString &scene : scenes) {
            auto *tile = window.find<SettingsTile>(scene);
            ASSERT_TRUE(tile) << qPrintable(scene);
            // A tile is selected only when both its finish and its lamps match; leather with linen
            // lamps or oak with brass lamps selects none.
            EXPECT_EQ(tile->isSelected(), c.selected && scene == QLatin1String(c.selected)) << qPrintable(
                scene) << " for " << qPrintable(rawValue(c.finish)) << ", " << qPrintable(rawValue(c.accent));
        }
    }

    Window window(letterLayout());
    window.view->setSection(StudioSection::desk);
    // One click sets finish and accent together as a single write, after which the pop-ups and the
    // preview's description follow.
    window.find<SettingsTile>(QStringLiteral("Walnut study"))->click();
    EXPECT_EQ(window.bindings.values.deskFinish, DeskFinish::walnut);
    EXPECT_EQ(window.bindings.values.deskAccent, DeskAccent::brassLamps);
    EXPECT_EQ(window.bindings.writes, 1);
    EXPECT_TRUE(window.find<SettingsTile>(QStringLiteral("Walnut study"))->isSelected());
    EXPECT_EQ(
        window.find<SettingsPopUp>(QStringLiteral("Desk finish"))->currentText(), QStringLiteral("Walnut"));
    EXPECT_EQ(window.find<SettingsPopUp>(QStringLiteral("Desk objects"))->currentText(),
        QStringLiteral("Paired bronze lamps"));
    auto *preview = only<DeskAppearancePreview>(window);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->accessibleName(), QStringLiteral("Desk finish and accent preview"));
    EXPECT_EQ(preview->accessibleDescription(), QStringLiteral("Walnut, Paired bronze lamps"));
}

TEST(LetterSettingsSections, theNightLampsSlidersWaitForTheLamp)
{
    WritingPreferences off;
    off.nightMode = false;
    off.lampWarmth = 0.29;
    Window window(letterLayout(), off);
    window.view->setSection(StudioSection::light);
    // The letter layout has no theme binding, since Window resets it, so the Light section has no
    // Theme row at all.
    EXPECT_FALSE(window.find(QStringLiteral("Theme")));
    ASSERT_TRUE(window.shows(QStringLiteral("Night writing")));
    for (const QString &slider : {QStringLiteral("Lamp intensity"), QStringLiteral("Warmth")})
        EXPECT_FALSE(window.find<SettingsSliderRow>(slider)->isEnabled()) << qPrintable(slider);
    auto *preview = only<NightLampPreview>(window);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->accessibleName(), QStringLiteral("Night lamp preview"));
    EXPECT_EQ(preview->accessibleDescription(), QStringLiteral("Lamp off"));

    // Turning the switch on writes nightMode, enables both sliders at once and makes the preview
    // name the warmth.
    window.find<SettingsSwitch>(QStringLiteral("Night writing"))->click();
    EXPECT_TRUE(window.bindings.values.nightMode);
    for (const QString &slider : {QStringLiteral("Lamp intensity"), QStringLiteral("Warmth")})
        EXPECT_TRUE(window.find<SettingsSliderRow>(slider)->isEnabled()) << qPrintable(slider);
    // A stored 0.29 is a hair below it as a double; it still reads as 29.
    EXPECT_EQ(preview->accessibleDescription(), QStringLiteral("Warmth 29 percent"));
    EXPECT_EQ(window.find<SettingsSliderRow>(QStringLiteral("Warmth"))->valueText(), QStringLiteral("29%"));
}

TEST(LetterSettingsSections, theFooterNamesWhereSettingsOrLettersAreKept)
{
    Window window(letterLayout());
    // Looks for a visible label whose text is the view's footerCaption, returning an empty string
    // when none is shown.
    const auto caption = [&window] {
        for (QLabel *label : window.view->findChildren<QLabel *>()) {
            if (label->text() == window.view->footerCaption() && label->isVisibleTo(window.view.get()))
                return label->text();
        }
        return QString();
    };
    const QString saved = QStringLiteral("Saved on this computer · Applies to your writing desk");
    const QString letters = QStringLiteral("Your letters · Your chosen folder");
    EXPECT_EQ(caption(), saved);
    // Only the storage section swaps the caption; moving on to another section brings the saved
    // one back.
    window.view->setSection(StudioSection::storage);
    EXPECT_EQ(caption(), letters);
    window.view->setSection(StudioSection::desk);
    EXPECT_EQ(caption(), saved);

    // A default Window uses the application layout, which has no footer caption and no label
    // carrying the saved text.
    Window application;
    EXPECT_TRUE(application.view->footerCaption().isEmpty());
    for (QLabel *label : application.view->findChildren<QLabel *>())
        EXPECT_NE(label->text(), saved);
}

TEST(LetterSettingsSections, theStorageSectionShowsTheFolderAndOnlyTheNewsThereIs)
{
    Window window(letterLayout());
    window.view->setSection(StudioSection::storage);
    EXPECT_TRUE(window.shows(QStringLiteral("A home for your letters")));
    auto *path = window.find<QLabel>(QStringLiteral("Letters folder path"));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->text(), QStringLiteral("/home/writer/Letters"));
    EXPECT_EQ(path->accessibleName(), QStringLiteral("Letters folder: /home/writer/Letters"));
    EXPECT_TRUE(path->textInteractionFlags() & Qt::TextSelectableByMouse);
    // With no message and an available folder, neither notice row is shown.
    EXPECT_FALSE(window.shows(QStringLiteral("Storage update")));
    EXPECT_FALSE(window.shows(QStringLiteral("Letters folder unavailable")));

    auto *change = window.find<QPushButton>(QStringLiteral("Change Location…"));
    auto *show = window.find<QPushButton>(QStringLiteral("Show in Files"));
    ASSERT_TRUE(change && show);
    // The buttons only call the bindings, which count one call each.
    change->click();
    show->click();
    EXPECT_EQ(window.bindings.locationChanges, 1);
    EXPECT_EQ(window.bindings.folderShows, 1);

    // The host's news arrives through the bindings, as a move would report it.
    window.bindings.folder = QStringLiteral("/media/usb/Letters");
    window.bindings.folderMessage = QStringLiteral("Your letters now live in /media/usb/Letters.");
    // changeElsewhere re-emits changed with the same preferences, which is what makes the view
    // reread the folder and the message.
    window.bindings.changeElsewhere(window.bindings.values);
    EXPECT_EQ(path->text(), QStringLiteral("/media/usb/Letters"));
    ASSERT_TRUE(window.shows(QStringLiteral("Storage update")));
    EXPECT_EQ(window.find<QLabel>(QStringLiteral("Storage message"))->text(),
        QStringLiteral("Your letters now live in /media/usb/Letters."));

    window.bindings.folderMessage.reset();
    window.bindings.folderAvailable = false;
    // Clearing the message hides the update row; the unavailable folder shows its notice and
    // disables Change Location… while Show in Files stays enabled.
    window.bindings.changeElsewhere(window.bindings.values);
    EXPECT_FALSE(window.shows(QStringLiteral("Storage update")));
    EXPECT_TRUE(window.shows(QStringLiteral("Letters folder unavailable")));
    EXPECT_FALSE(change->isEnabled());
    EXPECT_TRUE(show->isEnabled());
    EXPECT_EQ(window.bindings.writes, 0);
}

TEST(LetterSettingsSections, visitingEverySectionWritesNothing)
{
    // These values could be rounded or snapped by a control: a warmth between slider steps, a rail
    // that does not follow the style; visiting every section must leave them exactly as stored.
    WritingPreferences odd;
    odd.mechanismStyle = MechanismStyle::walnut;
    odd.matchRailToStyle = false;
    odd.rail = RailFinish::brass;
    odd.deskFinish = DeskFinish::linen;
    odd.deskAccent = DeskAccent::envelope;
    odd.lampWarmth = 0.555; // between two slider steps
    odd.lampIntensity = 0.333;
    odd.nightMode = true;
    Window window(letterLayout(), odd);
    // The view is shown so each page is laid out for real, and closed before the writes are
    // checked.
    window.view->show();
    for (StudioSection section : window.view->visibleSections())
        window.view->setSection(section);
    window.view->setSection(StudioSection::machine);
    // With matchRailToStyle false the walnut style still offers the rail menu.
    EXPECT_TRUE(window.find<SettingsPopUp>(QStringLiteral("Rail finish"))->isVisibleTo(window.view.get()));
    window.view->close();
    EXPECT_EQ(window.bindings.writes, 0);
    EXPECT_EQ(window.bindings.values, odd);
}

TEST(LetterSettingsPreviews, theDeskPreviewShowsTheSceneOfAWideWindow)
{
    // The lamps stand only in a gutter beside a wide sheet and on a tall desk: the preview must lay
    // the scene out at its design size for them to appear at all.
    WritingPreferences plain;
    plain.deskFinish = DeskFinish::leather;
    WritingPreferences lamps = plain;
    lamps.deskAccent = DeskAccent::brassLamps;
    // The scene is rendered at width 606 and the preview's fixed height, at scale 1.
    const QSize size(606, DeskAppearancePreview::previewHeight);
    const QImage without = DeskAppearancePreview::scene(plain, size, 1);
    const QImage with = DeskAppearancePreview::scene(lamps, size, 1);
    // The gutter is half of what the paper leaves of the design width, scaled from design width to
    // the rendered width; only pixels inside it are compared.
    const double gutter = (DeskAppearancePreview::designWidth - DeskAppearancePreview::paperWidth) / 2
        * size.width() / DeskAppearancePreview::designWidth;
    int changed = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < int(gutter); ++x)
            changed += without.pixel(x, y) != with.pixel(x, y);
    // More than a twentieth of the gutter's pixels must change once the brass lamps are added.
    EXPECT_GT(changed, int(gutter) * size.height() / 20);

    // The sheet sits in the middle, the desk's colour around it.
    const QColor sheet = without.pixelColor(size.width() / 2, size.height() - 20);
    const QColor desk = without.pixelColor(8, size.height() / 2);
    // The sheet, sampled near the bottom middle, must be more than 80 lightness units brighter
    // than the desk at the left edge.
    EXPECT_GT(sheet.lightness(), desk.lightness() + 80);

    MachinePreview machine;
    WritingPreferences style;
    style.mechanismStyle = MechanismStyle::seaGlass;
    machine.setPreferences(style);
    // The machine preview describes the style name, then the label of the effective rail finish
    // followed by rail.
    EXPECT_EQ(machine.accessibleDescription(),
        QStringLiteral("Sea Glass, ") + label(style.effectiveRailFinish()) + QStringLiteral(" rail"));
}

TEST(LetterSettingsPreviews, theLampLightsItsPoolAndLeavesTheRestInTheDark)
{
    NightLampPreview preview;
    preview.resize(606, NightLampPreview::previewHeight);
    WritingPreferences night;
    night.nightMode = true;
    night.lampIntensity = 1;
    preview.setPreferences(night);
    const QImage lit = picture(preview);
    // Over the sample, above the capsule in the middle, against the far corner beside the rail.
    const QRect overSample(273, 30, 60, 20);
    const QRect corner(10, 155, 40, 15);
    const double pool = meanLightness(lit, overSample);
    // The pool over the sample must beat the corner's mean lightness by more than 0.02.
    EXPECT_GT(pool, meanLightness(lit, corner) + 0.02);

    WritingPreferences dim = night;
    // A quarter intensity must darken the pool below its full-intensity value.
    dim.lampIntensity = 0.25;
    preview.setPreferences(dim);
    EXPECT_LT(meanLightness(picture(preview), overSample), pool);

    WritingPreferences day = night;
    day.nightMode = false;
    preview.setPreferences(day);
    // By day the corner is no longer dark, and the sample takes the ribbon's own colour, while at
    // night it is a light colour.
    EXPECT_GT(meanLightness(picture(preview), corner), 0.7);
    EXPECT_EQ(NightLampPreview::sampleColor(day), SettingsStyling::ribbonColor(day.ribbon));
    EXPECT_GT(NightLampPreview::sampleColor(night).lightness(), 200);
}
