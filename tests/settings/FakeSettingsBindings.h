// Bindings that keep their values in memory and count what the view writes and calls.
#pragma once

#include "StudioSettingsBindings.h"

// Every setter counts in writes and emits changed, so a test can tell an edit made through the
// view from one pushed in with changeElsewhere, which emits changed without counting.
class FakeSettingsBindings : public StudioSettingsBindings {
public:
    WritingPreferences preferences() const override { return values; }
    void setPreferences(const WritingPreferences &preferences) override
    {
        ++writes;
        values = preferences;
        Q_EMIT changed();
    }
    std::optional<SettingsAppearance> appearance() const override { return theme; }
    void setAppearance(SettingsAppearance appearance) override
    {
        ++writes;
        theme = appearance;
        Q_EMIT changed();
    }
    std::optional<LetterStrikeDirection> strikeDirection() const override { return strike; }
    void setStrikeDirection(LetterStrikeDirection direction) override
    {
        ++writes;
        strike = direction;
        Q_EMIT changed();
    }
    QString storagePath() const override { return folder; }
    bool storageAvailable() const override { return folderAvailable; }
    std::optional<QString> storageMessage() const override { return folderMessage; }
    // The storage actions only count calls; tests change folder, folderAvailable and folderMessage
    // directly, then call changeElsewhere so the view rereads them.
    void changeStorageLocation() override { ++locationChanges; }
    void showStorageFolder() override { ++folderShows; }

    // previews and stops let tests check when the view starts and stops the sound preview.
    void previewSound() override { ++previews; }
    void stopSoundPreview() override { ++stops; }

    /// A change made elsewhere (a menu, another window).
    void changeElsewhere(const WritingPreferences &preferences)
    {
        values = preferences;
        Q_EMIT changed();
    }

    WritingPreferences values;
    // theme and strike start set so their optional rows appear; resetting either makes its getter
    // return nullopt.
    std::optional<SettingsAppearance> theme = SettingsAppearance::system;
    std::optional<LetterStrikeDirection> strike = LetterStrikeDirection::below;
    QString folder = QStringLiteral("/home/writer/Letters");
    bool folderAvailable = true;
    std::optional<QString> folderMessage;
    int locationChanges = 0;
    int folderShows = 0;
    int writes = 0;
    int previews = 0;
    int stops = 0;
};
