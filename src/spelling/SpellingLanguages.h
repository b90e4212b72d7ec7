#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

/// A dictionary installed on the system: its language code ("en_GB") and its affix file.
struct SpellingLanguage {
    QString code;
    QString affixPath;

    /// The language as a writer reads it, "English (United Kingdom)"; the code when Qt does not
    /// know it.
    QString displayName() const;

    friend bool operator==(const SpellingLanguage &, const SpellingLanguage &) = default;
};

/// Finds the dictionaries a writer may check with.
namespace SpellingLanguages {

/// Every dictionary in Nuspell's search folders (`$DICPATH`, the user's and the system's Hunspell,
/// MySpell and LibreOffice folders), each code once, sorted by code.
QList<SpellingLanguage> installed();
/// The dictionaries (a `.aff` with its `.dic`) in `folders`; an earlier folder wins a code.
QList<SpellingLanguage> inFolders(const QStringList &folders);
/// The code to check in by default: the locale's own ("en_GB"), else one of its language
/// (preferring the plain region of that language, "en_US" for English), else the first found;
/// empty when there is none.
QString preferred(const QList<SpellingLanguage> &languages, const QLocale &locale);

} // namespace SpellingLanguages
