#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

/// The writer's own words, which are never underlined: one word a line in a text file
/// (`$XDG_DATA_HOME/Wendle/personal-words.txt`). Reading drops what is not one word (blank lines,
/// spaces inside, control characters, bytes that are not UTF-8, very long lines) and keeps the
/// rest; a missing file is an empty list. Adding a word writes the whole list again atomically.
class PersonalWordList {
public:
    static constexpr int longestWord = 100;

    /// The list at `path`, read at once; with no path, a list kept for the run only.
    explicit PersonalWordList(QString path);
    static QString defaultPath();

    const QString &path() const { return m_path; }
    bool contains(const QString &word) const { return m_lookup.contains(word); }
    /// In the order they were added.
    const QStringList &words() const { return m_words; }
    /// How many lines the last read dropped.
    int droppedLines() const { return m_dropped; }

    /// Whether `word` can be kept: one word on one line.
    static bool isWord(QStringView word);
    /// Adds a word and writes the list. The word is known from now on even when writing fails,
    /// which answers false with the reason in `error`. False, unwritten, for a word `isWord()`
    /// refuses.
    bool add(const QString &word, QString *error = nullptr);
    /// Reads the file again.
    void reload();

private:
    QString m_path;
    QStringList m_words;
    QSet<QString> m_lookup;
    int m_dropped = 0;
};
