#pragma once

#include "StudioSettingsBindings.h"

#include <functional>

class QWidget;
class WendlePreferences;

/// The Settings window's bindings over the application's preferences: every write is stored at
/// once and reaches every open window through the preferences' own signals.
class PreferencesSettingsBindings : public StudioSettingsBindings {
    Q_OBJECT
public:
    explicit PreferencesSettingsBindings(WendlePreferences *preferences, QObject *parent = nullptr);

    /// The Settings window's content in the application's layout; `close` closes the window.
    static QWidget *makeSettingsView(WendlePreferences &preferences, std::function<void()> close);

    WritingPreferences preferences() const override;
    void setPreferences(const WritingPreferences &preferences) override;
    std::optional<SettingsAppearance> appearance() const override;
    void setAppearance(SettingsAppearance appearance) override;
    std::optional<LetterStrikeDirection> strikeDirection() const override;
    void setStrikeDirection(LetterStrikeDirection direction) override;
    void previewSound() override;
    void stopSoundPreview() override;

private:
    WendlePreferences *m_preferences;
};
