/*
 * Formats a file-system failure as one sentence naming the operation, path and reason.
 */
#include "FileSystemError.h"

#include <cstring>

// m_what is built from message() and declared last, so the fields it reads are already set.
FileSystemError::FileSystemError(int code, QString operation, QString path, bool unsupportedType)
    : m_code(code)
    , m_operation(std::move(operation))
    , m_path(std::move(path))
    , m_unsupportedType(unsupportedType)
    , m_what(message().toStdString())
{
}

QString FileSystemError::message() const
{
    const QString reason = m_unsupportedType ? QStringLiteral("It is a link or not a regular file.")
                                             : QString::fromLocal8Bit(std::strerror(m_code)) + u'.';
    return QStringLiteral("Could not %1 “%2”. %3").arg(m_operation, m_path, reason);
}
