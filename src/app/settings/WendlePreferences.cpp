/*
 * Keeps the application's preferences, loaded from a QSettings store in the constructor and
 * written back on every change, and reports changes through signals. Appearance goes through an
 * optional AppearanceHost: setAppearance() stores the choice and has the host apply it, then
 * refreshPaperAppearance() copies the host's darkness into the writing preferences' nightMode
 * through setWriting(). observeAppearance() keeps that flag in step when the desktop changes on
 * its own.
 */
#include "settings/WendlePreferences.h"

#include "settings/AppearanceHost.h"

#include <QSettings>
#include <QTimer>

namespace {

WendlePreferences *sharedInstance = nullptr;

// The store keeps whatever type it was given; in the INI form a Boolean reads back as text.
std::optional<bool> storedBoolean(const QVariant &value)
{
    // A Boolean stored natively reads back as a Boolean, while the INI form gives the text true or
    // false; any other text or type gives nothing, so the caller's default applies.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        if (value.toString() == QLatin1String("true"))
            return true;
        if (value.toString() == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

std::optional<QByteArray> storedData(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    // Text is taken as UTF-8, the form in which setWriting() stores its JSON.
    if (value.typeId() == QMetaType::QString)
        return value.toString().toUtf8();
    return std::nullopt;
}

} // namespace

WendlePreferences::WendlePreferences(QSettings *settings, AppearanceHost *appearanceHost, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_appearanceHost(appearanceHost)
{
    load();
}

WendlePreferences &WendlePreferences::shared()
{
    // setShared() must have been called with a non-null instance first.
    Q_ASSERT(sharedInstance);
    return *sharedInstance;
}

void WendlePreferences::setShared(WendlePreferences *preferences)
{
    sharedInstance = preferences;
}

WritingPreferences WendlePreferences::forcedForDocuments(WritingPreferences preferences)
{
    preferences.paperStartPosition = PaperStartPosition::top;
    preferences.paperMotion = PaperMotion::sheet;
    preferences.wideMargins = true;
    preferences.curvedPaper = false;
    // Soft stays soft; any other sound becomes classic.
    if (preferences.typewriterSound != TypewriterSound::soft)
        preferences.typewriterSound = TypewriterSound::classic;
    return preferences;
}

void WendlePreferences::load()
{
    // Missing or unreadable values fall back to defaults: word count and spelling on, strikes
    // below, appearance system, no spelling language.
    m_showsWordCount = storedBoolean(m_settings->value(showsWordCountKey)).value_or(true);
    m_strikeDirection = letterStrikeDirectionFromRawValue(m_settings->value(strikeDirectionKey).toString())
                            .value_or(LetterStrikeDirection::below);
    const QVariant appearance = m_settings->value(appearanceKey);
    m_appearance = appearance.typeId() == QMetaType::QString ? wendleAppearanceFromRaw(appearance.toString())
                                                             : WendleAppearance::system;

    WritingPreferences writing;
    if (const std::optional<QByteArray> data = storedData(m_settings->value(writingKey))) {
        // A store holding unparsable JSON yields default writing preferences instead of failing
        // the load.
        try {
            writing = writingPreferencesFromJsonText(*data);
        } catch (const std::exception &) {
            writing = WritingPreferences();
        }
    }
    m_writing = forcedForDocuments(writing);
    m_checksSpelling = storedBoolean(m_settings->value(checksSpellingKey)).value_or(true);
    const QVariant language = m_settings->value(spellingLanguageKey);
    m_spellingLanguage = language.typeId() == QMetaType::QString ? language.toString() : QString();
}

void WendlePreferences::setChecksSpelling(bool checks)
{
    if (checks == m_checksSpelling)
        return;
    m_checksSpelling = checks;
    m_settings->setValue(checksSpellingKey, checks);
    Q_EMIT spellingChanged();
}

void WendlePreferences::setSpellingLanguage(const QString &code)
{
    if (code == m_spellingLanguage)
        return;
    m_spellingLanguage = code;
    m_settings->setValue(spellingLanguageKey, code);
    Q_EMIT spellingChanged();
}

void WendlePreferences::setShowsWordCount(bool shows)
{
    if (shows == m_showsWordCount)
        return;
    m_showsWordCount = shows;
    m_settings->setValue(showsWordCountKey, shows);
    Q_EMIT showsWordCountChanged(shows);
}

void WendlePreferences::setAppearance(WendleAppearance appearance)
{
    // Even an unchanged choice resyncs nightMode with the host's current darkness, without
    // applying the appearance again.
    if (appearance == m_appearance) {
        refreshPaperAppearance();
        return;
    }
    m_appearance = appearance;
    m_settings->setValue(appearanceKey, rawValue(appearance));
    applyAppearance();
    Q_EMIT appearanceChanged(appearance);
}

void WendlePreferences::setStrikeDirection(LetterStrikeDirection direction)
{
    const bool changed = direction != m_strikeDirection;
    m_strikeDirection = direction;
    // Stored every time, but signalled only on a change.
    m_settings->setValue(strikeDirectionKey, rawValue(direction));
    if (changed)
        Q_EMIT strikeDirectionChanged(direction);
}

void WendlePreferences::setWriting(const WritingPreferences &writing)
{
    const WritingPreferences old = m_writing;
    // Key sounds are asked to stop, before the new values are stored, when sound is switched off,
    // another sound is chosen, or the volume drops from above zero to zero.
    const bool switchedOff = old.soundEnabled && !writing.soundEnabled;
    const bool otherSet = old.typewriterSound != writing.typewriterSound;
    const bool silenced = old.soundVolume > 0 && writing.soundVolume == 0;
    if (switchedOff || otherSet || silenced)
        Q_EMIT keySoundsStopRequested();

    m_writing = writing;
    m_settings->setValue(writingKey, QString::fromUtf8(toJsonText(writing)));
    if (writing != old)
        Q_EMIT writingChanged(m_writing);
}

void WendlePreferences::toggleDarkMode()
{
    // Decides by nightMode, which mirrors the host's effective darkness, not by the stored choice:
    // under system with a dark desktop this switches to light.
    setAppearance(m_writing.nightMode ? WendleAppearance::light : WendleAppearance::dark);
}

void WendlePreferences::previewSound()
{
    // Nothing plays while sound is off or the volume is not above zero; otherwise running key
    // sounds stop before the preview starts.
    if (!m_writing.soundEnabled || !(m_writing.soundVolume > 0))
        return;
    Q_EMIT keySoundsStopRequested();
    Q_EMIT soundPreviewRequested(m_writing.typewriterSound, m_writing.soundVolume);
}

void WendlePreferences::stopSoundPreview()
{
    Q_EMIT soundPreviewStopRequested();
}

void WendlePreferences::observeAppearance()
{
    // Connects at most once, and only when there is a host.
    if (m_observingAppearance || !m_appearanceHost)
        return;
    m_observingAppearance = true;
    // Handled on a later turn of the event loop: the change may arrive in the middle of a
    // palette switch that is still being delivered to the widgets.
    connect(m_appearanceHost, &AppearanceHost::effectiveAppearanceChanged, this,
        [this] { QTimer::singleShot(0, this, &WendlePreferences::refreshPaperAppearance); });
}

void WendlePreferences::applyAppearance()
{
    if (m_appearanceHost)
        m_appearanceHost->apply(m_appearance);
    refreshPaperAppearance();
}

void WendlePreferences::refreshPaperAppearance()
{
    // Without a host dark is false, so nightMode is cleared; going through setWriting() stores the
    // change and emits writingChanged.
    const bool dark = m_appearanceHost && m_appearanceHost->isDark();
    if (dark == m_writing.nightMode)
        return;
    WritingPreferences writing = m_writing;
    writing.nightMode = dark;
    setWriting(writing);
}
