/*
 * Builds the message once in the constructor and keeps its std::string form, so what() returns a
 * pointer that stays valid for the object's lifetime.
 */
#include "WritingPreferencesError.h"

#include <utility>

WritingPreferencesError::WritingPreferencesError(Kind kind, QString key, QString detail)
    : m_kind(kind)
    , m_key(std::move(key))
    , m_detail(std::move(detail))
{
    m_what = message().toStdString();
}

QString WritingPreferencesError::message() const
{
    const QString lead = QStringLiteral("The writing settings could not be read");
    if (m_key.isEmpty())
        return lead + QStringLiteral(": ") + m_detail;
    return lead + QStringLiteral(": \u201c") + m_key + QStringLiteral("\u201d ") + m_detail;
}
