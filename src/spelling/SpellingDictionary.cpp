/*
 * Wraps a Nuspell dictionary loaded from a Hunspell affix file and its matching word list,
 * answering whether a word is spelt right and what it might be instead. load checks that both
 * files exist before giving the affix path to Nuspell, and turns any exception it throws into an
 * empty result with a message. The constructor is private, so outside code gets an instance only
 * from load, and each such instance holds a loaded dictionary.
 */
#include "SpellingDictionary.h"

#include <QFileInfo>

#include <filesystem>
#include <nuspell/dictionary.hxx>
#include <string>
#include <vector>

SpellingDictionary::SpellingDictionary(std::shared_ptr<const nuspell::Dictionary> dictionary)
    : m_dictionary(std::move(dictionary))
{
}

std::optional<SpellingDictionary> SpellingDictionary::load(const QString &affixPath, QString *error)
{
    const QFileInfo affix(affixPath);
    // The word list is looked for beside the affix file with its suffix swapped, so en_GB.aff
    // pairs with en_GB.dic in the same folder; completeBaseName drops only the last suffix, so
    // de_DE.frami.aff looks for de_DE.frami.dic.
    const QString words = affix.path() + u'/' + affix.completeBaseName() + QStringLiteral(".dic");
    if (!affix.isFile() || !QFileInfo(words).isFile()) {
        if (error)
            *error = QStringLiteral("No dictionary at %1").arg(affixPath);
        return std::nullopt;
    }
    try {
        auto dictionary = std::make_shared<nuspell::Dictionary>();
        // Anything load_aff_dic throws that derives from std::exception is caught below and turned
        // into nullopt, with its message in error.
        dictionary->load_aff_dic(std::filesystem::path(affixPath.toStdString()));
        return SpellingDictionary(std::move(dictionary));
    } catch (const std::exception &failure) {
        if (error)
            *error = QStringLiteral("The dictionary %1 cannot be read: %2")
                         .arg(affixPath, QString::fromLocal8Bit(failure.what()));
        return std::nullopt;
    }
}

bool SpellingDictionary::contains(QStringView word) const
{
    return m_dictionary->spell(word.toUtf8().toStdString());
}

QStringList SpellingDictionary::suggestions(QStringView word, int count) const
{
    std::vector<std::string> found;
    // The loop keeps Nuspell's order, drops repeats and stops after count distinct entries; a
    // count of zero or less breaks on the first pass and gives an empty list.
    m_dictionary->suggest(word.toUtf8().toStdString(), found);
    QStringList result;
    for (const std::string &suggestion : found) {
        if (result.size() >= count)
            break;
        const QString text = QString::fromStdString(suggestion);
        if (!result.contains(text))
            result.append(text);
    }
    return result;
}
