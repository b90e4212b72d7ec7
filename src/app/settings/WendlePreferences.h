#pragma once

#include "LetterStrikeDirection.h"
#include "WritingPreferences.h"
#include "settings/WendleAppearance.h"

#include <QObject>
#include <QPointer>

class AppearanceHost;
class QSettings;

/// The application's settings: the word-count switch, the appearance, the letter-strike direction,
/// the writing-desk preferences and spelling, kept in the settings store under six keys. There is one for
/// the process; every window and the Settings window bind to it, so a change shows everywhere at
/// once. Loading forces the desk settings the document application always uses, and the paper's
/// night mode follows the application's effective appearance.
class WendlePreferences : public QObject {
    Q_OBJECT
public:
    static inline const QString showsWordCountKey = QStringLiteral("shows-word-count");
    static inline const QString appearanceKey = QStringLiteral("appearance");
    static inline const QString strikeDirectionKey = QStringLiteral("letter-strike-direction");
    static inline const QString writingKey = QStringLiteral("writing-preferences-v1");
    static inline const QString checksSpellingKey = QStringLiteral("check-spelling-while-typing");
    static inline const QString spellingLanguageKey = QStringLiteral("spelling-language");

    /// Loads the stored values from `settings`. Neither argument is owned.
    WendlePreferences(QSettings *settings, AppearanceHost *appearanceHost, QObject *parent = nullptr);

    /// The process's instance, once `setShared()` has installed it.
    static WendlePreferences &shared();
    static void setShared(WendlePreferences *preferences);

    /// `preferences` with the values the document application always uses.
    static WritingPreferences forcedForDocuments(WritingPreferences preferences);

    bool showsWordCount() const { return m_showsWordCount; }
    void setShowsWordCount(bool shows);
    WendleAppearance appearance() const { return m_appearance; }
    /// Choosing the appearance already in effect still refreshes the paper, which the capsule may
    /// have switched to night mode on its own.
    void setAppearance(WendleAppearance appearance);
    LetterStrikeDirection strikeDirection() const { return m_strikeDirection; }
    void setStrikeDirection(LetterStrikeDirection direction);
    const WritingPreferences &writing() const { return m_writing; }
    void setWriting(const WritingPreferences &writing);
    /// Spelling is checked while typing (on unless switched off).
    bool checksSpelling() const { return m_checksSpelling; }
    void setChecksSpelling(bool checks);
    /// The dictionary's code ("en_GB"); empty until the writer chooses one, when the locale's is used.
    const QString &spellingLanguage() const { return m_spellingLanguage; }
    void setSpellingLanguage(const QString &code);

    /// Light when the paper is dark, dark otherwise; night mode follows through the appearance.
    void toggleDarkMode();
    /// Plays the chosen sound set once, when sound is on and audible.
    void previewSound();
    /// Stops a playing preview, leaving the keys' own sounds alone.
    void stopSoundPreview();
    /// Re-reads the effective appearance whenever the appearance host reports a change.
    void observeAppearance();
    void applyAppearance();
    /// Puts the paper into night mode exactly when the application looks dark.
    void refreshPaperAppearance();

Q_SIGNALS:
    void showsWordCountChanged(bool shows);
    void appearanceChanged(WendleAppearance appearance);
    void strikeDirectionChanged(LetterStrikeDirection direction);
    void writingChanged(const WritingPreferences &writing);
    void spellingChanged();
    /// Every key sound should stop now (sound switched off, silenced or a different set).
    void keySoundsStopRequested();
    void soundPreviewRequested(TypewriterSound sound, double volume);
    void soundPreviewStopRequested();

private:
    void load();

    QSettings *m_settings;
    QPointer<AppearanceHost> m_appearanceHost;
    bool m_observingAppearance = false;
    bool m_showsWordCount = true;
    WendleAppearance m_appearance = WendleAppearance::system;
    LetterStrikeDirection m_strikeDirection = LetterStrikeDirection::below;
    WritingPreferences m_writing;
    bool m_checksSpelling = true;
    QString m_spellingLanguage;
};
