/*
 * Adapts WendlePreferences to the StudioSettingsBindings interface the settings view works
 * through. Each getter reads from the preferences and each setter writes straight through to them;
 * the constructor forwards three preference signals to changed() so the view rereads whenever such
 * a change comes from anywhere. Appearance values cross between the two enums through the mapping
 * functions below.
 */
#include "settings/PreferencesSettingsBindings.h"

#include "StudioSettingsView.h"
#include "settings/WendlePreferences.h"

namespace {

SettingsAppearance settingsAppearance(WendleAppearance appearance)
{
    switch (appearance) {
    case WendleAppearance::light:
        return SettingsAppearance::light;
    case WendleAppearance::dark:
        return SettingsAppearance::dark;
    case WendleAppearance::system:
        break;
    }
    // The two mappings are inverses: light, dark and system map to their namesakes both ways.
    return SettingsAppearance::system;
}

WendleAppearance wendleAppearance(SettingsAppearance appearance)
{
    switch (appearance) {
    case SettingsAppearance::light:
        return WendleAppearance::light;
    case SettingsAppearance::dark:
        return WendleAppearance::dark;
    case SettingsAppearance::system:
        break;
    }
    return WendleAppearance::system;
}

} // namespace

PreferencesSettingsBindings::PreferencesSettingsBindings(WendlePreferences *preferences, QObject *parent)
    : StudioSettingsBindings(parent)
    , m_preferences(preferences)
{
    // Only writing, appearance and strike-direction changes are forwarded; spelling and word-count
    // changes do not reach the view through these bindings.
    connect(preferences, &WendlePreferences::writingChanged, this, &StudioSettingsBindings::changed);
    connect(preferences, &WendlePreferences::appearanceChanged, this, &StudioSettingsBindings::changed);
    connect(preferences, &WendlePreferences::strikeDirectionChanged, this, &StudioSettingsBindings::changed);
}

QWidget *PreferencesSettingsBindings::makeSettingsView(
    WendlePreferences &preferences, std::function<void()> close)
{
    auto *bindings = new PreferencesSettingsBindings(&preferences);
    auto *view = new StudioSettingsView(bindings, StudioSettingsOptions {}, std::move(close));
    // Created without a parent, then parented to the view so the bindings are destroyed with it;
    // the caller owns the returned view.
    bindings->setParent(view);
    return view;
}

WritingPreferences PreferencesSettingsBindings::preferences() const
{
    return m_preferences->writing();
}

void PreferencesSettingsBindings::setPreferences(const WritingPreferences &preferences)
{
    m_preferences->setWriting(preferences);
}

std::optional<SettingsAppearance> PreferencesSettingsBindings::appearance() const
{
    // Always a value, never nullopt.
    return settingsAppearance(m_preferences->appearance());
}

void PreferencesSettingsBindings::setAppearance(SettingsAppearance appearance)
{
    m_preferences->setAppearance(wendleAppearance(appearance));
}

std::optional<LetterStrikeDirection> PreferencesSettingsBindings::strikeDirection() const
{
    return m_preferences->strikeDirection();
}

void PreferencesSettingsBindings::setStrikeDirection(LetterStrikeDirection direction)
{
    m_preferences->setStrikeDirection(direction);
}

void PreferencesSettingsBindings::previewSound()
{
    m_preferences->previewSound();
}

void PreferencesSettingsBindings::stopSoundPreview()
{
    m_preferences->stopSoundPreview();
}
