#pragma once

#include "PersonalWordList.h"
#include "SpellingDictionary.h"
#include "SpellingLanguages.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <memory>
#include <optional>

/// The process's spelling: the dictionaries found, the one in use, the writer's personal word
/// list and the words ignored while Wendle runs. Answers whether a word is misspelt from a cache
/// of the words seen, so that checking the same prose again costs lookups only. A dictionary is
/// read on a thread of its own (reading one takes longer than a keystroke may); until it is in,
/// nothing counts as misspelt.
class SpellChecker : public QObject {
    Q_OBJECT
public:
    /// Offers `languages`; the personal word list lives at `personalWordsPath`.
    SpellChecker(
        QList<SpellingLanguage> languages, const QString &personalWordsPath, QObject *parent = nullptr);
    ~SpellChecker() override;

    /// The process's checker, once `setShared()` installed one; none in tools and most tests.
    static SpellChecker *shared();
    static void setShared(SpellChecker *checker);

    const QList<SpellingLanguage> &languages() const { return m_languages; }
    /// The code of the dictionary chosen; empty when there is none.
    const QString &language() const { return m_language; }
    /// Chooses a dictionary by code; an unknown code takes the first offered.
    void setLanguage(const QString &code);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    /// Whether words are checked now: enabled with a dictionary read.
    bool active() const { return m_enabled && m_dictionary.has_value(); }
    /// Waits for the dictionary being read, if any.
    void waitForDictionary();

    /// Whether a word, as it stands in the text, is misspelt; never while inactive.
    bool isMisspelt(const QString &word);
    /// Up to `count` spellings for a misspelt word, likeliest first.
    QStringList suggestions(const QString &word, int count = 6) const;
    /// Keeps the word in the personal list; false with the reason when the list cannot be written
    /// (the word counts as spelt right for this run all the same).
    bool addToDictionary(const QString &word, QString *error = nullptr);
    /// The word counts as spelt right until Wendle quits.
    void ignore(const QString &word);
    const PersonalWordList &personalWords() const { return m_personal; }
    /// How many words the cache holds.
    qsizetype cachedWords() const { return m_cache.size(); }

Q_SIGNALS:
    /// What counts as misspelt changed (a dictionary read, switched on or off, a word added or
    /// ignored): everything checked must be checked again.
    void changed();

private:
    void startReading();
    void adopt(const std::shared_ptr<std::optional<SpellingDictionary>> &finished);
    bool known(const QString &word) const;

    QList<SpellingLanguage> m_languages;
    QString m_language;
    bool m_enabled = true;
    std::optional<SpellingDictionary> m_dictionary;
    QPointer<QThread> m_reader;
    std::shared_ptr<std::optional<SpellingDictionary>> m_read; // what the reader thread made
    QString m_reading; // the code the reader thread reads
    PersonalWordList m_personal;
    QSet<QString> m_ignored;
    QHash<QString, bool> m_cache; // word -> misspelt
};
