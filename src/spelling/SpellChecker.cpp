/*
 * Holds the spelling state on the object's thread and reads dictionaries on at most one worker
 * thread at a time. setLanguage() and setEnabled() start a read. The worker fills a shared
 * optional, and its finished signal runs adopt() back on this object's thread. adopt() installs
 * the dictionary only if that language is still the one chosen. waitForDictionary() blocks and
 * adopts directly. Every change to what counts as misspelt clears m_cache and emits changed().
 */
#include "SpellChecker.h"

#include <QDebug>

namespace {

// Not owned: setShared() only stores the pointer.
SpellChecker *sharedChecker = nullptr;
// Past this many words the cache starts again rather than grow without end.
constexpr qsizetype cacheLimit = 200000;

// Typographic apostrophes are looked up as the dictionaries spell them.
QString lookupForm(const QString &word)
{
    QString form = word;
    form.replace(QChar(0x2019), u'\'');
    return form;
}

} // namespace

SpellChecker::SpellChecker(
    QList<SpellingLanguage> languages, const QString &personalWordsPath, QObject *parent)
    : QObject(parent)
    , m_languages(std::move(languages))
    , m_personal(personalWordsPath)
{
    if (m_personal.droppedLines() > 0)
        qWarning().noquote() << QStringLiteral("Wendle: dropped %1 line(s) that are not one word from %2")
                                    .arg(m_personal.droppedLines())
                                    .arg(m_personal.path());
}

SpellChecker::~SpellChecker()
{
    // Waits for a running reader before this object goes away.
    if (m_reader)
        m_reader->wait();
}

SpellChecker *SpellChecker::shared()
{
    return sharedChecker;
}

void SpellChecker::setShared(SpellChecker *checker)
{
    sharedChecker = checker;
}

void SpellChecker::setLanguage(const QString &code)
{
    QString chosen;
    for (const SpellingLanguage &language : std::as_const(m_languages)) {
        if (language.code == code)
            chosen = code;
    }
    // An unknown code falls back to the first language, and with no languages offered the choice
    // becomes empty.
    if (chosen.isEmpty() && !m_languages.isEmpty())
        chosen = m_languages.first().code;
    if (chosen == m_language)
        return;
    m_language = chosen;
    // The old dictionary is dropped at once, so active() stays false until the new one is adopted.
    m_dictionary.reset();
    m_cache.clear();
    Q_EMIT changed();
    if (m_enabled)
        startReading();
}

void SpellChecker::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_enabled && !m_dictionary)
        startReading();
    Q_EMIT changed();
}

void SpellChecker::startReading()
{
    if (m_language.isEmpty() || m_dictionary || (m_reader && m_reading == m_language))
        return;
    // The running reader's adopt() will see that its code differs from m_language and will then
    // start the read for the current choice.
    if (m_reader) {
        // One reader at a time; the one running ends soon and starts the next.
        return;
    }
    QString path;
    for (const SpellingLanguage &language : std::as_const(m_languages)) {
        if (language.code == m_language)
            path = language.affixPath;
    }
    m_reading = m_language;
    // The result travels through a shared_ptr held by both the thread's lambda and m_read, so it
    // lives until the last holder lets go.
    auto read = std::make_shared<std::optional<SpellingDictionary>>();
    m_read = read;
    m_reader = QThread::create([read, path] {
        QString error;
        *read = SpellingDictionary::load(path, &error);
        if (!*read)
            qWarning().noquote() << "Wendle:" << error;
    });
    connect(m_reader, &QThread::finished, this, [this, read] { adopt(read); });
    connect(m_reader, &QThread::finished, m_reader, &QObject::deleteLater);
    m_reader->start(QThread::LowPriority);
}

void SpellChecker::adopt(const std::shared_ptr<std::optional<SpellingDictionary>> &finished)
{
    // A reader already taken in by waitForDictionary() reports late: it is not the one running.
    if (!finished || finished != m_read)
        return;
    const std::shared_ptr<std::optional<SpellingDictionary>> read = std::exchange(m_read, nullptr);
    const QString code = std::exchange(m_reading, QString());
    m_reader = nullptr;
    if (code != m_language) {
        // Another language was chosen meanwhile.
        if (m_enabled)
            startReading();
        return;
    }
    // A failed load leaves no dictionary and emits nothing, so checking stays inactive.
    if (!*read)
        return;
    m_dictionary = std::move(*read);
    m_cache.clear();
    Q_EMIT changed();
}

void SpellChecker::waitForDictionary()
{
    // This loops because adopt() may start another reader for a language chosen meanwhile.
    while (m_reader) {
        m_reader->wait();
        adopt(m_read);
    }
}

bool SpellChecker::known(const QString &word) const
{
    if (m_personal.contains(word) || m_ignored.contains(word))
        return true;
    // A word kept in lower case is also right capitalised, as at the start of a sentence.
    if (word.size() > 1 && word.front().isUpper()) {
        // Only the first character is lowered: "Rome" is looked up as "rome".
        const QString lowered = word.front().toLower() + word.mid(1);
        return m_personal.contains(lowered) || m_ignored.contains(lowered);
    }
    return false;
}

bool SpellChecker::isMisspelt(const QString &word)
{
    if (!active() || word.isEmpty())
        return false;
    if (const auto cached = m_cache.constFind(word); cached != m_cache.cend())
        return *cached;
    // The cache is keyed by the word as written, and only the dictionary lookup uses the straight
    // apostrophe form.
    const bool misspelt = !known(word) && !m_dictionary->contains(lookupForm(word));
    // The whole cache is cleared at the limit rather than evicting single entries.
    if (m_cache.size() >= cacheLimit)
        m_cache.clear();
    m_cache.insert(word, misspelt);
    return misspelt;
}

QStringList SpellChecker::suggestions(const QString &word, int count) const
{
    if (!m_dictionary)
        return {};
    return m_dictionary->suggestions(lookupForm(word), count);
}

bool SpellChecker::addToDictionary(const QString &word, QString *error)
{
    const bool written = m_personal.add(word, error);
    // add() has already put a writable word into the list even when the write failed, so this
    // catches only words that isWord() refused. Those words stay ignored for the run.
    if (!m_personal.contains(word))
        m_ignored.insert(word);
    m_cache.clear();
    Q_EMIT changed();
    return written;
}

void SpellChecker::ignore(const QString &word)
{
    m_ignored.insert(word);
    m_cache.clear();
    Q_EMIT changed();
}
