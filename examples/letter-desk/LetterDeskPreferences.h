#pragma once

#include "StudioSettingsBindings.h"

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

private:
    WritingPreferences m_preferences;
};
