#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

namespace nuspell {
inline namespace v5 {
class Dictionary;
}
} // namespace nuspell

/// One Hunspell dictionary, read by Nuspell: whether a word is spelt right, and the likeliest
/// spellings of one that is not. Copies share the loaded dictionary, which only reads, so a copy
/// made on another thread may be used on this one.
class SpellingDictionary {
public:
    /// Reads the dictionary whose affix file is `affixPath` (its word list `.dic` beside it).
    /// None, with the reason in `error`, when either file is missing or cannot be read.
    static std::optional<SpellingDictionary> load(const QString &affixPath, QString *error = nullptr);

    bool contains(QStringView word) const;
    /// At most `count` suggestions, likeliest first.
    QStringList suggestions(QStringView word, int count) const;

private:
    explicit SpellingDictionary(std::shared_ptr<const nuspell::Dictionary> dictionary);

    std::shared_ptr<const nuspell::Dictionary> m_dictionary;
};
