/*
 * Maps each `TextEncoding` to a display name and to its byte-order mark, by one switch each; a
 * value outside the enum gets an empty string or an empty array.
 */
#include "TextEncoding.h"

QString textEncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::utf16LittleEndian:
        return QStringLiteral("UTF-16 little-endian");
    case TextEncoding::utf16BigEndian:
        return QStringLiteral("UTF-16 big-endian");
    case TextEncoding::utf32LittleEndian:
        return QStringLiteral("UTF-32 little-endian");
    case TextEncoding::utf32BigEndian:
        return QStringLiteral("UTF-32 big-endian");
    }
    return {};
}

QByteArray byteOrderMarkFor(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::utf8:
        // Each mark is built with an explicit length because some contain zero bytes, where
        // construction from a plain C string would stop.
        return QByteArray("\xEF\xBB\xBF", 3);
    case TextEncoding::utf16LittleEndian:
        return QByteArray("\xFF\xFE", 2);
    case TextEncoding::utf16BigEndian:
        return QByteArray("\xFE\xFF", 2);
    case TextEncoding::utf32LittleEndian:
        // This mark begins with the whole UTF-16 little-endian mark, so comparing prefixes alone
        // cannot tell the two apart.
        return QByteArray("\xFF\xFE\x00\x00", 4);
    case TextEncoding::utf32BigEndian:
        return QByteArray("\x00\x00\xFE\xFF", 4);
    }
    return {};
}
