/*
 * Builds four Settings sections (the machine, the desk, the night lamp and the letters folder),
 * each added to the caller's column as a preview or card followed by cards of rows. Every control
 * comes from the shared StudioSettingsRows, so a change goes through rows.edit to the bindings,
 * and what each widget shows is reset by closures registered with onSync, showWhen or enableWhen
 * that run on every rows.sync(). Storage state is not part of the preferences, so its sync closure
 * ignores them and asks the bindings directly. Nothing here calls sync, so built widgets show
 * their initial state until rows.sync() runs.
 */
#include "StudioLetterSections.h"

#include "DeskAppearancePreview.h"
#include "DeskPalette.h"
#include "MachinePreview.h"
#include "MechanismStylePicker.h"
#include "NightLampPreview.h"
#include "SettingsCard.h"
#include "SettingsCases.h"
#include "SettingsDoneButton.h"
#include "SettingsPopUp.h"
#include "SettingsStyling.h"
#include "SettingsTile.h"
#include "StudioSettingsBindings.h"
#include "StudioSettingsRows.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// True only for a non-classic style whose rail follows it; under the classic style the Match
// toggle is hidden, so a matchRailToStyle left set from before must not count.
bool matchesStyle(const WritingPreferences &p)
{
    return p.mechanismStyle != MechanismStyle::classic && p.matchRailToStyle;
}

// Same grey placeholder role as rows.note but smaller (10) and without word wrap, since it names
// one end of a slider.
QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(SettingsStyling::systemFont(10));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

// Both are held by reference and used from the lambdas connected below, so rows and bindings must
// outlive this object and every widget it builds.
StudioLetterSections::StudioLetterSections(
    StudioSettingsRows &rows, StudioSettingsBindings &bindings, QObject *parent)
    : QObject(parent)
    , m_rows(rows)
    , m_bindings(bindings)
{
}

void StudioLetterSections::buildMachine(QLayout *column)
{
    StudioSettingsRows &rows = m_rows;
    // The preview is read-only: it gets the whole preferences on each sync and never writes.
    auto *preview = new MachinePreview;
    rows.onSync([preview](const WritingPreferences &p) { preview->setPreferences(p); });
    column->addWidget(preview);

    SettingsCard *styles = rows.card(
        QStringLiteral("Slider styles"), QStringLiteral("The same little machine. A different character."));
    auto *picker = new MechanismStylePicker;
    // edit writes nothing when the chosen style is already current.
    connect(picker, &MechanismStylePicker::chosen, this, [this](MechanismStyle style) {
        m_rows.edit([style](WritingPreferences &p) { p.mechanismStyle = style; });
    });
    // Reading the style back on sync keeps the picker right when the style changes from elsewhere.
    rows.onSync([picker](const WritingPreferences &p) { picker->setSelectedStyle(p.mechanismStyle); });
    styles->rows()->addWidget(picker);
    column->addWidget(styles);

    SettingsCard *finishes = rows.card(QStringLiteral("Finishes"));
    QWidget *match
        = rows.toggle(QStringLiteral("Match rail to style"), &WritingPreferences::matchRailToStyle);
    // This condition and the capsule's (classic only) are opposites, so on any sync exactly one of
    // the Match toggle and the capsule swatches is shown.
    rows.showWhen(
        match, [](const WritingPreferences &p) { return p.mechanismStyle != MechanismStyle::classic; });
    finishes->rows()->addWidget(match);
    QWidget *capsule = rows.swatches<CapsuleFinish>(
        QStringLiteral("Capsule colour"), &WritingPreferences::capsule, casesOf<CapsuleFinish>(),
        [](CapsuleFinish finish) { return QColor(QRgb(DeskPalette::capsuleColor(finish))); },
        capitalisedRawValue<CapsuleFinish>);
    rows.showWhen(
        capsule, [](const WritingPreferences &p) { return p.mechanismStyle == MechanismStyle::classic; });
    finishes->rows()->addWidget(capsule);

    // One row, two faces: the style's own rail named while it is matched, a menu otherwise.
    QWidget *rail = rows.menu<RailFinish>(QStringLiteral("Rail finish"), &WritingPreferences::rail,
        casesOf<RailFinish>(), capitalisedRawValue<RailFinish>);
    // The row from menu is labeled's holder, with the pop-up as a child; found here so the sync
    // below can hide it.
    auto *menu = rail->findChild<SettingsPopUp *>();
    auto *matched = new QLabel(rail);
    matched->setObjectName(QStringLiteral("Rail finish text"));
    matched->setFont(SettingsStyling::systemFont(12));
    // labeled lays out [title, control, stretch], so index 2 puts the text right after the pop-up
    // and before the stretch; whichever face is visible sits in the same place beside the title.
    qobject_cast<QHBoxLayout *>(rail->layout())->insertWidget(2, matched);
    // Registered after the menu's own sync, so this runs later on each sync; it only switches
    // faces and sets the text, leaving the pop-up's selection alone.
    rows.onSync([menu, matched](const WritingPreferences &p) {
        const bool matching = matchesStyle(p);
        menu->setVisible(!matching);
        matched->setVisible(matching);
        // Shows effectiveRailFinish() rather than p.rail, so while matched the row names the rail
        // actually in use, not the one stored for the menu.
        matched->setText(capitalisedRawValue(p.effectiveRailFinish()));
    });
    finishes->rows()->addWidget(rail);
    column->addWidget(finishes);
}

void StudioLetterSections::buildDesk(QLayout *column)
{
    StudioSettingsRows &rows = m_rows;
    // Read-only view refreshed with the whole preferences on each sync.
    auto *preview = new DeskAppearancePreview;
    rows.onSync([preview](const WritingPreferences &p) { preview->setPreferences(p); });
    column->addWidget(preview);

    SettingsCard *around = rows.card(QStringLiteral("Around the paper"));
    auto *scenes = new QWidget;
    scenes->setObjectName(QStringLiteral("Desk scenes"));
    // Zero margins keep the tiles flush with the card's other rows.
    auto *sceneRow = new QHBoxLayout(scenes);
    sceneRow->setContentsMargins(0, 0, 0, 0);
    sceneRow->setSpacing(10);
    // Each scene sets finish and accent together and is marked only while both match; a mix from
    // the menus below, such as walnut with linen lamps, leaves no tile marked.
    sceneRow->addWidget(rows.deskScene(QStringLiteral("Leather study"),
        QStringLiteral("Leather · bronze lamps"), DeskFinish::leather, DeskAccent::brassLamps));
    sceneRow->addWidget(rows.deskScene(QStringLiteral("Walnut study"),
        QStringLiteral("Walnut · bronze lamps"), DeskFinish::walnut, DeskAccent::brassLamps));
    sceneRow->addWidget(rows.deskScene(QStringLiteral("Warm oak"), QStringLiteral("Honey oak · linen lamps"),
        DeskFinish::oak, DeskAccent::linenLamps));
    around->rows()->addWidget(scenes);
    // These menus edit the same two fields one at a time, which is how a mix outside the three
    // scenes is made.
    around->rows()->addWidget(
        rows.menu<DeskFinish>(QStringLiteral("Desk finish"), &WritingPreferences::deskFinish,
            casesOf<DeskFinish>(), [](DeskFinish finish) { return label(finish); }));
    around->rows()->addWidget(
        rows.menu<DeskAccent>(QStringLiteral("Desk objects"), &WritingPreferences::deskAccent,
            casesOf<DeskAccent>(), [](DeskAccent accent) { return label(accent); }));
    around->rows()->addWidget(
        rows.toggle(QStringLiteral("Wider paper in Focus Mode"), &WritingPreferences::widerFocusPaper));
    around->rows()->addWidget(rows.note(QStringLiteral(
        "Desk scenes appear outside Focus Mode. Narrow windows tuck objects away. Your paper, embossing and "
        "roll settings stay as you chose them.")));
    column->addWidget(around);
}

void StudioLetterSections::buildNightLamp(QLayout *column)
{
    StudioSettingsRows &rows = m_rows;
    auto *preview = new NightLampPreview;
    rows.onSync([preview](const WritingPreferences &p) { preview->setPreferences(p); });
    column->addWidget(preview);

    SettingsCard *night = rows.card(
        QStringLiteral("Night writing"), QStringLiteral("A soft pool of light around the next sentence."));
    night->rows()->addWidget(rows.toggle(QStringLiteral("Night writing"), &WritingPreferences::nightMode));
    // Shared by intensity and warmth: both are disabled, not hidden, while night writing is off,
    // so their values stay visible.
    const auto lampOn = [](const WritingPreferences &p) { return p.nightMode; };
    QWidget *intensity = rows.control(QStringLiteral("Lamp intensity"), &WritingPreferences::lampIntensity,
        {WritingPreferences::lampIntensityRange.minimum, 1, 0.01}, {}, true);
    rows.enableWhen(intensity, lampOn);
    night->rows()->addWidget(intensity);

    // The warmth's ends are named under its slider: past the label (132 + 16) and short of the
    // value (38 + 16).
    auto *warmthRow = new QWidget;
    // Holds the warmth slider above a row of end captions, as one row of the card.
    auto *warmthColumn = new QVBoxLayout(warmthRow);
    warmthColumn->setContentsMargins(0, 0, 0, 0);
    // Small spacing keeps the captions close under the slider.
    warmthColumn->setSpacing(2);
    QWidget *warmth
        = rows.control(QStringLiteral("Warmth"), &WritingPreferences::lampWarmth, {0, 1, 0.01}, {}, true);
    rows.enableWhen(warmth, lampOn);
    warmthColumn->addWidget(warmth);
    auto *ends = new QHBoxLayout;
    // The margins are set by hand to the slider row's label and value widths, so they must change
    // if those widths do.
    ends->setContentsMargins(148, 0, 54, 0);
    ends->addWidget(caption(QStringLiteral("Cool white")));
    // The stretch pushes Cool white to the left end and Amber to the right end.
    ends->addStretch(1);
    ends->addWidget(caption(QStringLiteral("Amber")));
    warmthColumn->addLayout(ends);
    night->rows()->addWidget(warmthRow);
    night->rows()->addWidget(
        rows.note(QStringLiteral("You can also click the capsule on your writing desk to toggle its lamp.")));
    column->addWidget(night);
}

void StudioLetterSections::buildStorage(QLayout *column)
{
    StudioSettingsRows &rows = m_rows;
    SettingsCard *home = rows.card(QStringLiteral("A home for your letters"),
        QStringLiteral("Choose where Tollaby keeps your writing."));
    // Filled on each sync; monospaced, selectable for copying and word-wrapped so a long path
    // breaks instead of widening the card.
    auto *path = new QLabel;
    path->setObjectName(QStringLiteral("Letters folder path"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    path->setFont(mono);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    path->setWordWrap(true);
    path->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QWidget *folderRow = rows.labeled(QStringLiteral("Letters folder"), path);
    // Stretch factor 1 gives the path a share of the spare width that labeled otherwise leaves to
    // its trailing stretch.
    qobject_cast<QHBoxLayout *>(folderRow->layout())->setStretchFactor(path, 1);
    home->rows()->addWidget(folderRow);
    home->rows()->addWidget(rows.note(QStringLiteral(
        "Choose a new or empty folder. Your letters, recently deleted letters and backups are copied there "
        "before future saves switch to the new location.")));
    home->rows()->addWidget(rows.note(QStringLiteral(
        "Your previous folder stays intact as a safety copy. It will no longer receive changes.")));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *change = new SettingsDoneButton(QStringLiteral("Change Location…"));
    change->setObjectName(QStringLiteral("Change Location…"));
    // The move itself is the host's action; this button is enabled only while the folder is
    // available (see the sync below).
    connect(change, &QPushButton::clicked, this, [this] { m_bindings.changeStorageLocation(); });
    // The file manager's word on Linux for what the Finder does elsewhere.
    auto *show = new QPushButton(QStringLiteral("Show in Files"));
    show->setObjectName(QStringLiteral("Show in Files"));
    show->setFlat(true);
    show->setFont(SettingsStyling::systemFont(12));
    show->setCursor(Qt::PointingHandCursor);
    connect(show, &QPushButton::clicked, this, [this] { m_bindings.showStorageFolder(); });
    buttons->addWidget(change);
    buttons->addWidget(show);
    buttons->addStretch(1);
    home->rows()->addLayout(buttons);
    column->addWidget(home);

    // Shown only while storageAvailable() is false.
    SettingsCard *unavailable = rows.card(QStringLiteral("Letters folder unavailable"));
    unavailable->rows()->addWidget(rows.note(QStringLiteral(
        "Reconnect the drive or put the folder back, then reopen Tollaby. Export any unsaved writing before "
        "closing the app.")));
    column->addWidget(unavailable);

    SettingsCard *update = rows.card(QStringLiteral("Storage update"));
    // Empty at first; the sync below fills it and hides its card while the host has no message.
    QLabel *message = rows.note({});
    message->setObjectName(QStringLiteral("Storage message"));
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    update->rows()->addWidget(message);
    column->addWidget(update);

    column->addWidget(rows.note(QStringLiteral("Keep a separate backup of your letters folder. Tollaby does "
                                               "not sync changes between folders or devices.")));

    // Ignores the preferences and reads the storage state on each sync, so it refreshes only when
    // the bindings report a change; e.g. unavailable means Change is disabled and the warning card
    // shown, and no message means the update card is hidden and its text cleared.
    rows.onSync([this, path, change, unavailable, update, message](const WritingPreferences &) {
        const QString folder = m_bindings.storagePath();
        path->setText(folder);
        // The folder in the accessible name lets a screen reader announce it together with its
        // label.
        path->setAccessibleName(QStringLiteral("Letters folder: ") + folder);
        const bool available = m_bindings.storageAvailable();
        change->setEnabled(available);
        unavailable->setVisible(!available);
        const std::optional<QString> said = m_bindings.storageMessage();
        update->setVisible(said.has_value());
        message->setText(said.value_or(QString()));
    });
}
