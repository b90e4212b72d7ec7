/*
 * Finds installed Hunspell dictionaries by scanning folders for affix files that have a word list
 * beside them, names them for people through QLocale, and picks a default for a locale. installed
 * gathers Nuspell's default and LibreOffice search folders and passes them to inFolders. preferred
 * then chooses among the sorted list that inFolders returns.
 */
#include "SpellingLanguages.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <nuspell/finder.hxx>
#include <vector>

QString SpellingLanguage::displayName() const
{
    const QLocale locale(code);
    // A code QLocale cannot parse comes back as the C locale, so the raw code is shown rather than
    // the name of C.
    if (locale.language() == QLocale::C)
        return code;
    const QString language = QLocale::languageToString(locale.language());
    // A bare language code such as "de" gets no territory in its name, although QLocale fills in a
    // default territory for it.
    if (!code.contains(u'_') && !code.contains(u'-'))
        return language;
    return QStringLiteral("%1 (%2)").arg(language, QLocale::territoryToString(locale.territory()));
}

namespace SpellingLanguages {

QList<SpellingLanguage> inFolders(const QStringList &folders)
{
    QList<SpellingLanguage> found;
    QSet<QString> codes;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        // Files are read in name order within each folder and codes already seen are skipped, so
        // the earliest folder in the list keeps a code that a later folder also has.
        const QFileInfoList affixes = dir.entryInfoList({QStringLiteral("*.aff")}, QDir::Files, QDir::Name);
        for (const QFileInfo &affix : affixes) {
            const QString code = affix.completeBaseName();
            // Hyphenation and thesaurus files share the folders; only a word list makes a dictionary.
            if (codes.contains(code) || !dir.exists(code + QStringLiteral(".dic")))
                continue;
            codes.insert(code);
            found.append({code, affix.absoluteFilePath()});
        }
    }
    // The final order is by code across all folders, not by folder.
    std::sort(found.begin(), found.end(),
        [](const SpellingLanguage &a, const SpellingLanguage &b) { return a.code < b.code; });
    return found;
}

QList<SpellingLanguage> installed()
{
    std::vector<std::filesystem::path> paths;
    nuspell::append_default_dir_paths(paths);
    nuspell::append_libreoffice_dir_paths(paths);
    QStringList folders;
    for (const std::filesystem::path &path : paths)
        folders.append(QString::fromStdString(path.string()));
    // Duplicate paths are dropped so no folder is scanned twice.
    folders.removeDuplicates();
    return inFolders(folders);
}

QString preferred(const QList<SpellingLanguage> &languages, const QLocale &locale)
{
    if (languages.isEmpty())
        return {};
    const QString own = locale.name();
    const QString language = own.section(u'_', 0, 0);
    QString sameLanguage;
    for (const SpellingLanguage &candidate : languages) {
        // A hyphen, as in "en-GB", becomes an underscore so the code can be compared with locale
        // names, but the code is returned as installed.
        const QString code = QString(candidate.code).replace(u'-', u'_');
        if (code == own)
            return candidate.code;
        if (code.section(u'_', 0, 0) != language)
            continue;
        // The language's own region ("de_DE", "fr_FR"), or American English, before the others.
        const QLocale region(language);
        // The first code of the same language is kept until one equals the language's default
        // locale name, which then wins; for locale en_AU with en_GB and en_US installed, en_GB is
        // kept first and then replaced by en_US.
        if (code == region.name() || sameLanguage.isEmpty())
            sameLanguage = candidate.code;
    }
    // With no code of the locale's language, the first entry is returned, which is the lowest code
    // when the list came from inFolders.
    return sameLanguage.isEmpty() ? languages.first().code : sameLanguage;
}

} // namespace SpellingLanguages
