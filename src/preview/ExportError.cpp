/*
 * Builds the alert sentence for an export failure from its kind, the file concerned and the
 * system's reason, and keeps it as the exception's what() text.
 */
#include "ExportError.h"

#include <QDir>
#include <QFileInfo>

// m_what is built from message(), so it must come after the members message() reads, as the
// declaration order keeps it.
ExportError::ExportError(Kind kind, QString subject, QString reason)
    : m_kind(kind)
    , m_subject(std::move(subject))
    , m_reason(std::move(reason))
    , m_what(message().toStdString())
{
}

QString ExportError::message() const
{
    QString sentence;
    switch (m_kind) {
    case Kind::load:
        sentence = QStringLiteral("The document could not be laid out for export");
        break;
    case Kind::pdf:
        sentence = QStringLiteral("The PDF could not be created");
        break;
    case Kind::conversion:
        sentence = QStringLiteral("The document could not be converted to rich text");
        break;
    case Kind::write: {
        const QFileInfo file(m_subject);
        sentence = QStringLiteral("“%1” could not be saved in the folder “%2”")
                       .arg(file.fileName(), file.absoluteDir().dirName());
        break;
    }
    case Kind::print:
        sentence = QStringLiteral("The document could not be printed");
        break;
    case Kind::read:
        sentence = QStringLiteral("“%1” could not be read").arg(QFileInfo(m_subject).fileName());
        break;
    }
    // For a write to /tmp/out/a.pdf failing with "Permission denied", this gives “a.pdf” could not
    // be saved in the folder “out”: Permission denied, and a period is added below.
    if (!m_reason.isEmpty())
        sentence += QStringLiteral(": ") + m_reason;
    if (!sentence.endsWith(QLatin1Char('.')))
        sentence += QLatin1Char('.');
    return sentence;
}
