// Unicode helpers over UTF-16 text: white space, trimming and user-perceived characters.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

/// Small text operations shared by the records: white space as Unicode's White_Space property
/// defines it, and user-perceived characters as extended grapheme clusters (ICU's character
/// break rules). Reentrant.
class UnicodeText {
public:
    static bool isWhiteSpace(char32_t codePoint);
    /// Line feed, vertical tab, form feed, carriage return, U+0085, U+2028 and U+2029.
    static bool isNewline(char32_t codePoint);

    /// Pieces between white-space characters, empty pieces skipped.
    static QStringList splitAtWhiteSpace(QStringView text);
    /// Pieces between newline characters, empty pieces skipped.
    static QStringList splitAtNewlines(QStringView text);
    /// `text` without leading and trailing white space (newlines included).
    static QString trimmedWhiteSpace(QStringView text);

    static std::int64_t graphemeCount(QStringView text);
    /// The first `count` extended grapheme clusters of `text`.
    static QString graphemePrefix(QStringView text, std::int64_t count);
};
