#pragma once

#include <QByteArray>
#include <QString>

/// Writes an exported file in one step: the bytes go to a temporary file beside the target,
/// which replaces the target only when all of them are on disk. A failure leaves the target as
/// it was and no temporary file behind. A new file gets the permissions of any file the user
/// creates (the umask applies); a replaced file keeps its own.
class ExportFile {
public:
    /// Throws ExportError (write) with the system's reason.
    static void write(const QString &path, const QByteArray &bytes);
};
