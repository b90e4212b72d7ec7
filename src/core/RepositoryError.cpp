/*
 * Builds the letter repository's refusal messages from the error kind and its detail, and keeps
 * the message's UTF-8 form so what() can return a pointer that lives as long as the error.
 */
#include "RepositoryError.h"

RepositoryError::RepositoryError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
    , m_what(message().toStdString())
{
}

QString RepositoryError::message() const
{
    switch (m_kind) {
    case Kind::identityMismatch:
        return u"The identity inside " + m_detail + u" does not match its filename.";
    case Kind::unsafeTrashEntry:
        return u"The unexpected item at " + m_detail
            + u" was left untouched. Recently Deleted cleanup only handles regular letter files.";
    case Kind::unreadableTrashLetter:
        return u"Could not identify " + m_detail
            + u" as a saved letter. It was left untouched in Recently Deleted.";
    case Kind::alreadyExists:
        break;
    }
    return QStringLiteral("A letter with this identity already exists. Neither copy was overwritten.");
}
