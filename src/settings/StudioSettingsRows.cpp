/*
 * Builds each Settings control and binds it to the preferences in two directions that never meet.
 * A control's signal calls edit, which reads fresh preferences from the bindings, changes a copy
 * and writes it back only when it differs. Each control also adds a closure to m_syncs; sync()
 * runs them all, in the order they were registered, with one snapshot, and the slider, switch and
 * segmented closures block signals so that showing a value never writes it. Cards, pop-ups and
 * tiles are kept in lists so setStyling can restyle widgets already built.
 */
#include "StudioSettingsRows.h"

#include "SettingsCard.h"
#include "SettingsPopUp.h"
#include "SettingsSegmentedControl.h"
#include "SettingsSwatch.h"
#include "SettingsSwitch.h"
#include "SettingsTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

StudioSettingsRows::StudioSettingsRows(StudioSettingsBindings &bindings, QObject *parent)
    : QObject(parent)
    , m_bindings(bindings)
{
}

void StudioSettingsRows::sync()
{
    // One read for all closures, so every row sees the same snapshot even if a closure triggers
    // more work.
    const WritingPreferences preferences = m_bindings.preferences();
    for (const auto &sync : m_syncs)
        sync(preferences);
}

// Stored for widgets built later; only cards, pop-ups and tiles already built are restyled, as
// switches, sliders and swatches are not tracked.
void StudioSettingsRows::setStyling(const SettingsStyling &styling)
{
    m_styling = styling;
    for (SettingsCard *card : std::as_const(m_cards))
        card->setFill(styling.cardFill);
    for (SettingsPopUp *popUp : std::as_const(m_popUps))
        popUp->setDark(styling.night);
    for (SettingsTile *tile : std::as_const(m_tiles))
        tile->setNight(styling.night);
}

// Comparing before and after means a click on the current choice calls setPreferences not at all;
// e.g. picking the style already set writes nothing.
void StudioSettingsRows::edit(const std::function<void(WritingPreferences &)> &change)
{
    const WritingPreferences before = m_bindings.preferences();
    WritingPreferences after = before;
    change(after);
    if (after != before)
        m_bindings.setPreferences(after);
}

SettingsCard *StudioSettingsRows::card(const QString &title, const QString &subtitle)
{
    auto *card = new SettingsCard(title, subtitle);
    // Named after the title, like every row container here.
    card->setObjectName(title);
    card->setFill(m_styling.cardFill);
    m_cards.append(card);
    return card;
}

QWidget *StudioSettingsRows::labeled(const QString &label, QWidget *control)
{
    auto *row = new QWidget;
    row->setObjectName(label);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    auto *title = new QLabel(label, row);
    title->setFont(SettingsStyling::systemFont(12));
    // The minimum width lines controls up across rows with short titles; the trailing stretch
    // keeps each control at its own size on the left.
    title->setMinimumWidth(112);
    layout->addWidget(title);
    layout->addWidget(control);
    layout->addStretch(1);
    return row;
}

QWidget *StudioSettingsRows::popUpRow(const QString &label, const QStringList &titles,
    std::function<int(const WritingPreferences &)> index, std::function<void(WritingPreferences &, int)> set)
{
    auto *popUp = new SettingsPopUp(label);
    popUp->setChoices(titles);
    popUp->setDark(m_styling.night);
    m_popUps.append(popUp);
    // set indexes the cases list directly, so only indices below the title count reach it; with
    // three titles, only 0, 1 and 2 write.
    const int count = int(titles.size());
    connect(popUp, &SettingsPopUp::chosen, this, [this, set, count](int chosen) {
        if (chosen >= 0 && chosen < count)
            edit([&](WritingPreferences &p) { set(p, chosen); });
    });
    // When the stored value is not among the cases, menu's index function gives -1 from indexOf.
    m_syncs.push_back([popUp, index](const WritingPreferences &p) { popUp->setSelectedIndex(index(p)); });
    return labeled(label, popUp);
}

QWidget *StudioSettingsRows::control(const QString &label, double WritingPreferences::*field,
    SettingsSliderRow::Range range, const QString &suffix, bool percent)
{
    auto *row = new SettingsSliderRow(label, range, percent, suffix);
    row->setObjectName(label);
    connect(row, &SettingsSliderRow::edited, this,
        [this, field](double value) { edit([&](WritingPreferences &p) { p.*field = value; }); });
    m_syncs.push_back([row, field](const WritingPreferences &p) {
        // Blocking the slider keeps setValue from emitting edited and writing the value straight
        // back.
        const QSignalBlocker blocker(row);
        row->setValue(p.*field);
    });
    return row;
}

QWidget *StudioSettingsRows::toggle(const QString &label, bool WritingPreferences::*field)
{
    auto *toggle = new SettingsSwitch(label);
    toggle->setObjectName(label);
    connect(toggle, &SettingsSwitch::clicked, this,
        [this, field](bool on) { edit([&](WritingPreferences &p) { p.*field = on; }); });
    m_syncs.push_back([toggle, field](const WritingPreferences &p) {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(p.*field);
    });
    return toggle;
}

QLabel *StudioSettingsRows::note(const QString &text)
{
    auto *note = new QLabel(text);
    note->setFont(SettingsStyling::systemFont(11));
    note->setForegroundRole(QPalette::PlaceholderText);
    note->setWordWrap(true);
    return note;
}

QWidget *StudioSettingsRows::segmented(const QString &label, int width, const QStringList &titles,
    std::function<int()> current, std::function<void(int)> choose)
{
    auto *picker = new SettingsSegmentedControl(label);
    picker->setTitles(titles);
    picker->setFixedWidth(width);
    // choose is called directly, not through edit, because segmented values are read and written
    // by the caller's functions, not a preferences field.
    connect(picker, &SettingsSegmentedControl::chosen, this, [choose](int index) { choose(index); });
    m_syncs.push_back([picker, current](const WritingPreferences &) {
        const QSignalBlocker blocker(picker);
        // current() ignores the snapshot and reads its own source on each sync.
        picker->setSelectedIndex(current());
    });
    return labeled(label, picker);
}

QWidget *StudioSettingsRows::colorChoice(const QString &name, const QColor &color, Condition selected,
    std::function<void(WritingPreferences &)> choose)
{
    auto *swatch = new SettingsSwatch(name, color);
    // The choice goes through edit, so picking the swatch already chosen writes nothing.
    connect(swatch, &SettingsSwatch::clicked, this, [this, choose] { edit(choose); });
    m_syncs.push_back([swatch, selected](const WritingPreferences &p) { swatch->setSelected(selected(p)); });
    return swatch;
}

QWidget *StudioSettingsRows::swatchRow(const QString &label, const QList<QWidget *> &swatches)
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget *swatch : swatches)
        layout->addWidget(swatch);
    return labeled(label, holder);
}

SettingsTile *StudioSettingsRows::soundChoice(TypewriterSound sound, const QString &detail)
{
    // Both the shown name and the object name come from the free label function for the sound.
    auto *tile = new SettingsTile(::label(sound), detail);
    tile->setObjectName(::label(sound));
    tile->setNight(m_styling.night);
    m_tiles.append(tile);
    connect(tile, &SettingsTile::clicked, this,
        [this, sound] { edit([sound](WritingPreferences &p) { p.typewriterSound = sound; }); });
    m_syncs.push_back(
        [tile, sound](const WritingPreferences &p) { tile->setSelected(p.typewriterSound == sound); });
    return tile;
}

SettingsTile *StudioSettingsRows::deskScene(
    const QString &name, const QString &detail, DeskFinish finish, DeskAccent accent)
{
    auto *tile = new SettingsTile(name, detail, SettingsTile::Layout::markTrailing);
    tile->setObjectName(name);
    tile->setNight(m_styling.night);
    m_tiles.append(tile);
    // Finish and accent are set in one edit, so the host gets a single write for the scene.
    connect(tile, &SettingsTile::clicked, this, [this, finish, accent] {
        edit([finish, accent](WritingPreferences &p) {
            p.deskFinish = finish;
            p.deskAccent = accent;
        });
    });
    m_syncs.push_back([tile, finish, accent](const WritingPreferences &p) {
        tile->setSelected(p.deskFinish == finish && p.deskAccent == accent);
    });
    return tile;
}

void StudioSettingsRows::showWhen(QWidget *widget, Condition condition)
{
    // Unlike the other closures, this one holds a QPointer, so a deleted widget is skipped instead
    // of used.
    QPointer<QWidget> guarded(widget);
    m_syncs.push_back([guarded, condition](const WritingPreferences &p) {
        if (guarded)
            guarded->setVisible(condition(p));
    });
}

void StudioSettingsRows::enableWhen(QWidget *widget, Condition condition)
{
    QPointer<QWidget> guarded(widget);
    m_syncs.push_back([guarded, condition](const WritingPreferences &p) {
        if (guarded)
            guarded->setEnabled(condition(p));
    });
}

void StudioSettingsRows::onSync(std::function<void(const WritingPreferences &)> update)
{
    // Runs with the others on every sync, after all closures registered before it.
    m_syncs.push_back(std::move(update));
}
