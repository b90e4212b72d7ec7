/*
 * Keeps the writing preferences in memory, read once from the application settings when
 * constructed and written back as JSON text whenever they really change. Storage details for the
 * Settings view are held beside them and announced through the same changed signal. The storage
 * buttons only forward to callbacks the owner sets.
 */
#include "LetterDeskPreferences.h"

#include "RapworthAudio.h"
#include "WritingPreferencesError.h"

#include <QSettings>

#include <cstdio>

namespace {

const QString storeKey = QStringLiteral("writing-preferences-v1");

} // namespace

LetterDeskPreferences::LetterDeskPreferences(QObject *parent)
    : StudioSettingsBindings(parent)
{
    // An absent or empty entry leaves the default preferences in place.
    const QByteArray stored = QSettings().value(storeKey).toByteArray();
    if (stored.isEmpty())
        return;
    try {
        // A value that cannot be parsed is reported on stderr and the defaults are kept; the bad
        // entry stays stored until the next change overwrites it.
        m_preferences = writingPreferencesFromJsonText(stored);
    } catch (const WritingPreferencesError &error) {
        std::fprintf(stderr, "letter-desk: stored settings ignored: %s\n", error.what());
    }
}

void LetterDeskPreferences::setPreferences(const WritingPreferences &preferences)
{
    // Identical preferences neither rewrite the settings nor emit changed.
    if (preferences == m_preferences)
        return;
    m_preferences = preferences;
    QSettings().setValue(storeKey, toJsonText(preferences));
    Q_EMIT changed();
}

void LetterDeskPreferences::previewSound()
{
    // No preview with sound turned off or a volume of zero.
    if (m_preferences.soundEnabled && m_preferences.soundVolume > 0)
        RapworthAudio::shared().preview(m_preferences.typewriterSound, m_preferences.soundVolume);
}

void LetterDeskPreferences::stopSoundPreview()
{
    RapworthAudio::shared().stopPreview();
}

void LetterDeskPreferences::changeStorageLocation()
{
    if (onChangeStorageLocation)
        onChangeStorageLocation();
}

void LetterDeskPreferences::showStorageFolder()
{
    if (onShowStorageFolder)
        onShowStorageFolder();
}

void LetterDeskPreferences::setStorage(
    const QString &path, bool available, const std::optional<QString> &message)
{
    // Only a real difference in any of the three values is stored and announced.
    if (path == m_storagePath && available == m_storageAvailable && message == m_storageMessage)
        return;
    m_storagePath = path;
    m_storageAvailable = available;
    m_storageMessage = message;
    Q_EMIT changed();
}
