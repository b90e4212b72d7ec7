/*
 * Builds the headline and detail texts of a failed document operation from its kind and file name.
 * message() sorts the kinds into failures to open, to save, to name or to rename. reason() prefers
 * the detail given at construction and otherwise gives a fixed sentence for each kind. what()
 * joins the two for callers that see only a std::exception.
 */
#include "document/DocumentError.h"

#include <cstring>

DocumentError::DocumentError(Kind kind, QString fileName, QString reason)
    : m_kind(kind)
    , m_fileName(std::move(fileName))
    , m_reason(std::move(reason))
{
}

QString DocumentError::message() const
{
    switch (m_kind) {
    case Kind::notFound:
    case Kind::isDirectory:
    case Kind::tooLarge:
    case Kind::unreadable:
    case Kind::invalidText:
        return QStringLiteral("The document “%1” could not be opened.").arg(m_fileName);
    case Kind::writeFailed:
    case Kind::unencodable:
        return QStringLiteral("The document “%1” could not be saved.").arg(m_fileName);
    case Kind::invalidFileName:
        return QStringLiteral("“%1” is not a valid file name.").arg(m_fileName);
    case Kind::fileExists:
        return QStringLiteral("The name “%1” is already taken.").arg(m_fileName);
    case Kind::renameFailed:
        return QStringLiteral("The document could not be renamed to “%1”.").arg(m_fileName);
    }
    // Reached only if m_kind holds a value outside the enum, since every Kind returns above.
    return {};
}

QString DocumentError::reason() const
{
    // A detail given at construction, such as a system reason, replaces the kind's fixed sentence.
    if (!m_reason.isEmpty())
        return m_reason;
    switch (m_kind) {
    case Kind::notFound:
        return QStringLiteral("The file doesn’t exist.");
    case Kind::isDirectory:
        return QStringLiteral("It is a folder, not a file.");
    case Kind::tooLarge:
        return QStringLiteral("The file is larger than 50 MB.");
    case Kind::unreadable:
        return QStringLiteral("You don’t have permission to read it.");
    case Kind::invalidText:
        return QStringLiteral("The file isn’t text in UTF-8, UTF-16 or UTF-32.");
    case Kind::writeFailed:
        return QStringLiteral("The file could not be written.");
    case Kind::unencodable:
        return QStringLiteral("The text can’t be written in the file’s encoding.");
    case Kind::invalidFileName:
        return QStringLiteral("A name can’t be empty, be “.” or “..”, or contain “/”, “:” or a line break.");
    case Kind::fileExists:
        return QStringLiteral("Please choose a different name.");
    case Kind::renameFailed:
        return QStringLiteral("The file could not be moved.");
    }
    return {};
}

const char *DocumentError::what() const noexcept
{
    // Stored in a mutable member so that the returned pointer stays valid after the call, until
    // the next what() or the error's destruction.
    m_what = (message() + QLatin1Char(' ') + reason()).toUtf8();
    return m_what.constData();
}

QString DocumentError::systemReason(int errorNumber)
{
    QString text = QString::fromLocal8Bit(std::strerror(errorNumber));
    // For example, "No such file or directory" gains a final full stop, while an empty text stays
    // empty.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}
