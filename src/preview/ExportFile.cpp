/*
 * Writes export bytes through QSaveFile and turns each failure into a write ExportError with the
 * path and the system's reason.
 */
#include "ExportFile.h"

#include "ExportError.h"

#include <QSaveFile>

void ExportFile::write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(ExportError::Kind::write, path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // The write's error text is kept before cancelWriting() marks the save to be discarded.
        const QString reason = file.errorString();
        file.cancelWriting();
        throw ExportError(ExportError::Kind::write, path, reason);
    }
    if (!file.commit())
        throw ExportError(ExportError::Kind::write, path, file.errorString());
}
