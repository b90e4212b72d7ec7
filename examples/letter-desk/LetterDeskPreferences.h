#pragma once

#include "StudioSettingsBindings.h"

#include <functional>

/// The example's writing preferences: stored at once in the settings file under
/// "writing-preferences-v1", the form the application uses, and previewed through the shared
/// key-sound sampler.
class LetterDeskPreferences : public StudioSettingsBindings {
    Q_OBJECT
public:
    explicit LetterDeskPreferences(QObject *parent = nullptr);

    WritingPreferences preferences() const override { return m_preferences; }
    void setPreferences(const WritingPreferences &preferences) override;
    void previewSound() override;
    void stopSoundPreview() override;

    QString storagePath() const override { return m_storagePath; }
    bool storageAvailable() const override { return m_storageAvailable; }
    std::optional<QString> storageMessage() const override { return m_storageMessage; }
    void changeStorageLocation() override;
    void showStorageFolder() override;
    /// What the Storage section shows about the letters folder; reported as a change.
    void setStorage(const QString &path, bool available, const std::optional<QString> &message);

    /// The window's answers to the Storage section's buttons.
    std::function<void()> onChangeStorageLocation;
    std::function<void()> onShowStorageFolder;

private:
    WritingPreferences m_preferences;
    QString m_storagePath;
    bool m_storageAvailable = true;
    std::optional<QString> m_storageMessage;
};
