/*
 * Builds each error's user-facing sentence from its kind and key, and keeps a UTF-8 copy for
 * what(). An empty key refers to the whole record.
 */
#include "PageDecodingError.h"

// m_what is declared after m_kind and m_key, so both are set by the time message() runs here.
PageDecodingError::PageDecodingError(Kind kind, QString key)
    : m_kind(kind)
    , m_key(std::move(key))
    , m_what(message().toStdString())
{
}

QString PageDecodingError::message() const
{
    if (m_key.isEmpty()) {
        return m_kind == Kind::dataCorrupted
            ? QStringLiteral("The letter could not be read because its data is damaged.")
            : QStringLiteral("The letter could not be read because it is not a letter record.");
    }
    switch (m_kind) {
    case Kind::keyNotFound:
    case Kind::valueNotFound:
        return QStringLiteral("The letter could not be read because its “%1” is missing.").arg(m_key);
    case Kind::typeMismatch:
        return QStringLiteral("The letter could not be read because its “%1” has the wrong type.").arg(m_key);
    case Kind::dataCorrupted:
        break;
    }
    return QStringLiteral("The letter could not be read because its “%1” is not valid.").arg(m_key);
}
