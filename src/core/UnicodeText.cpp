#include "UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <memory>

namespace {

// Reads the code point at `i`, a lone surrogate standing for itself; returns its UTF-16 length.
int codePointAt(QStringView text, qsizetype i, char32_t *codePoint)
{
    const char16_t unit = text[i].unicode();
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
        *codePoint = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
        return 2;
    }
    *codePoint = unit;
    return 1;
}

template<typename IsSeparator> QStringList split(QStringView text, IsSeparator isSeparator)
{
    QStringList pieces;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        char32_t codePoint;
        const int width = codePointAt(text, i, &codePoint);
        if (isSeparator(codePoint)) {
            if (i > start)
                pieces.append(text.mid(start, i - start).toString());
            start = i + width;
        }
        i += width;
    }
    if (i > start)
        pieces.append(text.mid(start, i - start).toString());
    return pieces;
}

// A character break iterator per thread: creating one costs far more than using it, and an
// iterator holds the text it walks, so threads cannot share one.
icu::BreakIterator *characterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            created.reset();
        return created;
    }();
    return iterator.get();
}

// Positions the thread's iterator on `text`; null when ICU cannot provide one.
icu::BreakIterator *iteratorOver(QStringView text)
{
    icu::BreakIterator *iterator = characterIterator();
    if (!iterator)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UText *utext
        = utext_openUChars(nullptr, reinterpret_cast<const UChar *>(text.utf16()), text.size(), &status);
    // The iterator keeps its own shallow clone of the UText, so ours can be closed at once.
    iterator->setText(utext, status);
    utext_close(utext);
    if (U_FAILURE(status))
        return nullptr;
    return iterator;
}

} // namespace

bool UnicodeText::isWhiteSpace(char32_t codePoint)
{
    return u_isUWhiteSpace(UChar32(codePoint));
}

bool UnicodeText::isNewline(char32_t codePoint)
{
    switch (codePoint) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

QStringList UnicodeText::splitAtWhiteSpace(QStringView text)
{
    return split(text, isWhiteSpace);
}

QStringList UnicodeText::splitAtNewlines(QStringView text)
{
    return split(text, isNewline);
}

QString UnicodeText::trimmedWhiteSpace(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end) {
        char32_t codePoint;
        const int width = codePointAt(text, start, &codePoint);
        if (!isWhiteSpace(codePoint))
            break;
        start += width;
    }
    // White space lies in the basic plane, so trailing code units can be tested one by one.
    while (end > start && isWhiteSpace(text[end - 1].unicode()))
        --end;
    return text.mid(start, end - start).toString();
}

std::int64_t UnicodeText::graphemeCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    icu::BreakIterator *iterator = iteratorOver(text);
    if (!iterator)
        return text.size();
    std::int64_t count = 0;
    iterator->first();
    while (iterator->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

QString UnicodeText::graphemePrefix(QStringView text, std::int64_t count)
{
    if (count <= 0)
        return {};
    // Every cluster holds at least one code unit, so a text this short is its own prefix.
    if (text.size() <= count)
        return text.toString();
    icu::BreakIterator *iterator = iteratorOver(text);
    if (!iterator)
        return text.left(count).toString();
    std::int32_t end = iterator->first();
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int32_t next = iterator->next();
        if (next == icu::BreakIterator::DONE)
            break;
        end = next;
    }
    return text.left(end).toString();
}
