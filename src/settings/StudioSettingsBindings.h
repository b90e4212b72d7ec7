#pragma once

#include "LetterStrikeDirection.h"
#include "SettingsAppearance.h"
#include "WritingPreferences.h"

#include <QObject>
#include <QString>

#include <optional>

/// What the Settings window edits and the host's actions it calls. Every setter is a writer's
/// action and is stored by the host at once; `changed` reports a change from anywhere (this
/// window, a menu, another window), after which the view reads everything again.
class StudioSettingsBindings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual WritingPreferences preferences() const = 0;
    virtual void setPreferences(const WritingPreferences &preferences) = 0;

    /// None when the host offers no appearance choice; the Light section then edits the night lamp.
    virtual std::optional<SettingsAppearance> appearance() const { return std::nullopt; }
    virtual void setAppearance(SettingsAppearance) { }

    /// None when the host offers no strike direction; the Type section then leaves its row out.
    virtual std::optional<LetterStrikeDirection> strikeDirection() const { return std::nullopt; }
    virtual void setStrikeDirection(LetterStrikeDirection) { }

    /// The folder of letters a host with a Storage section keeps its library in.
    virtual QString storagePath() const { return {}; }
    /// False while that folder cannot be reached.
    virtual bool storageAvailable() const { return true; }
    /// The host's latest word about the folder (a move done, a move refused), if any.
    virtual std::optional<QString> storageMessage() const { return std::nullopt; }
    virtual void changeStorageLocation() { }
    virtual void showStorageFolder() { }

    virtual void previewSound() = 0;
    virtual void stopSoundPreview() = 0;

Q_SIGNALS:
    void changed();
};
