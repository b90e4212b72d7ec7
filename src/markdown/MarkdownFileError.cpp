/*
 * Builds the user-facing sentence for a failed read or write, naming only the encoding family, and
 * stores its UTF-8 copy for `what()` when the exception is constructed.
 */
#include "MarkdownFileError.h"

namespace {

// Messages name the encoding family: the byte order is a detail the user cannot act on.
QString familyName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::utf8:
        return QStringLiteral("UTF-8");
    case TextEncoding::utf16LittleEndian:
    case TextEncoding::utf16BigEndian:
        return QStringLiteral("UTF-16");
    case TextEncoding::utf32LittleEndian:
    case TextEncoding::utf32BigEndian:
        return QStringLiteral("UTF-32");
    }
    // This is reached only for a value outside the listed enumerators, and yields an empty name.
    return {};
}

} // namespace

// `m_what` is declared last, so it is initialised after the fields that `message()` reads.
MarkdownFileError::MarkdownFileError(Kind kind, TextEncoding encoding, bool hasByteOrderMark)
    : m_kind(kind)
    , m_encoding(encoding)
    , m_hasByteOrderMark(hasByteOrderMark)
    , m_what(message().toStdString())
{
}

QString MarkdownFileError::message() const
{
    const QString family = familyName(m_encoding);
    if (m_kind == Kind::write)
        return QStringLiteral("The text cannot be saved as %1 because it contains characters that encoding "
                              "cannot represent.")
            .arg(family);
    // A UTF-8 read without a mark gets its own message, because in that case UTF-8 was only the
    // assumed default.
    if (m_encoding == TextEncoding::utf8 && !m_hasByteOrderMark)
        return QStringLiteral("The file is not valid UTF-8 text and has no byte-order mark.");
    return QStringLiteral("The file is not valid %1 text.").arg(family);
}
