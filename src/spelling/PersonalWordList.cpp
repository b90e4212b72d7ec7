/*
 * Keeps the writer's words in memory twice, as an ordered list for writing back and as a set for
 * lookup, and loads them from a UTF-8 text file with one word a line. reload() rebuilds both
 * containers from the file and counts the lines it refuses. add() extends both containers and then
 * rewrites the whole file through QSaveFile. isWord() is the single test that both routes apply.
 */
#include "PersonalWordList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

PersonalWordList::PersonalWordList(QString path)
    : m_path(std::move(path))
{
    reload();
}

QString PersonalWordList::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Wendle/personal-words.txt");
}

bool PersonalWordList::isWord(QStringView word)
{
    // Rejects any whitespace, control character or U+FFFD. It needs at least one letter, and a
    // high surrogate counts as one so that letters outside the BMP pass: "42" fails, "née" passes.
    if (word.isEmpty() || word.size() > longestWord)
        return false;
    bool letter = false;
    for (const QChar c : word) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter)
            return false;
        letter = letter || c.isLetter() || c.isHighSurrogate();
    }
    return letter;
}

void PersonalWordList::reload()
{
    m_words.clear();
    m_lookup.clear();
    m_dropped = 0;
    if (m_path.isEmpty())
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray content = file.readAll();
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // A fresh decoder for each line keeps one malformed line's error from marking the next
        // line as bad.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString word = decoder.decode(line);
        if (decoder.hasError() || !isWord(word)) {
            ++m_dropped;
            continue;
        }
        // A duplicate line is kept once, at the position where it first appears.
        if (!m_lookup.contains(word)) {
            m_lookup.insert(word);
            m_words.append(word);
        }
    }
}

bool PersonalWordList::add(const QString &word, QString *error)
{
    if (!isWord(word)) {
        if (error)
            *error = QStringLiteral("\"%1\" is not one word").arg(word);
        return false;
    }
    if (m_lookup.contains(word))
        return true;
    m_lookup.insert(word);
    m_words.append(word);
    if (m_path.isEmpty())
        return true;

    // The directory is made first so that the first add() on a new system can write. QSaveFile
    // replaces the old file only on a full write and commit, and the word stays in memory when
    // writing fails.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    QByteArray content;
    for (const QString &known : std::as_const(m_words))
        content += known.toUtf8() + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("The personal word list %1 cannot be written: %2")
                         .arg(m_path, file.errorString());
        return false;
    }
    return true;
}
