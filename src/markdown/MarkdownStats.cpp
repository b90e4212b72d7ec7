/*
 * Counts the words and grapheme clusters of a text in two independent passes and derives a reading
 * time from the word count. Word counting uses an ASCII fast path and otherwise looks up whole
 * code points; `summary` turns the three numbers into one line for display.
 */
#include "MarkdownStats.h"

#include "private/MarkdownCharacters.h"

#include <QLocale>
#include <QTextBoundaryFinder>

namespace {

qint64 countWords(const QString &text)
{
    qint64 words = 0;
    bool inWord = false;
    const QChar *units = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = units[i].unicode();
        if (c < 0x80) {
            // The common case without the category lookup.
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
                // A word is counted on its first letter or digit after a non-word character; later
                // characters of the same run add nothing.
                words += inWord ? 0 : 1;
                inWord = true;
            } else if (c != '\'' && c != '-') {
                inWord = false;
            }
            continue;
        }
        // A surrogate pair is joined into one code point first, so letters outside the Basic
        // Multilingual Plane are classified whole.
        if (QChar::isHighSurrogate(c) && i + 1 < size && units[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(units[i].unicode(), units[i + 1].unicode());
            ++i;
        }
        if (isWordCharacter(c)) {
            words += inWord ? 0 : 1;
            inWord = true;
        } else if (c != U'\u2019') {
            inWord = false;
        }
    }
    return words;
}

qint64 countCharacters(const QString &text)
{
    qint64 count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Every boundary after position 0 closes one cluster; an empty text has none and counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString counted(qint64 count, const char *one, const char *many)
{
    if (count == 1)
        return QString::fromLatin1(one);
    // Every count but 1 takes the plural, zero included ("0 words").
    return QLocale().toString(count) + QLatin1Char(' ') + QString::fromLatin1(many);
}

} // namespace

MarkdownStats MarkdownStats::compute(const QString &text)
{
    MarkdownStats stats;
    stats.characters = countCharacters(text);
    stats.words = countWords(text);
    // Division rounds up: 226 words give (226 + 224) / 225 = 2 minutes, and a single word gives 1.
    stats.readingMinutes = stats.words == 0 ? 0 : std::max<qint64>(1, (stats.words + 224) / 225);
    return stats;
}

QString MarkdownStats::summary() const
{
    const QString reading = readingMinutes == 0
        ? QStringLiteral("< 1 min read")
        : QString::number(readingMinutes) + QStringLiteral(" min read");
    return counted(words, "1 word", "words") + QStringLiteral(" \u00b7 ")
        + counted(characters, "1 char", "chars") + QStringLiteral(" \u00b7 ") + reading;
}
