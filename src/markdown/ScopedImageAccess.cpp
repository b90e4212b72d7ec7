/*
 * Represents one granted image folder and answers whether a resolved path lies inside it. The
 * constructor gives every grant a fresh id and resolves a local directory URL to its canonical
 * path; the grant counts as started only when that path is not empty.
 */
#include "ScopedImageAccess.h"

#include <QFileInfo>

ScopedImageAccess::ScopedImageAccess(const QUrl &folder)
    : m_id(QUuid::createUuid())
    , m_url(folder)
{
    if (!folder.isLocalFile())
        return;
    const QFileInfo info(folder.toLocalFile());
    if (!info.isDir())
        return;
    m_canonicalFolder = info.canonicalFilePath();
    m_started = !m_canonicalFolder.isEmpty();
}

bool ScopedImageAccess::covers(const QString &canonicalPath) const
{
    return m_started && isInside(canonicalPath, m_canonicalFolder);
}

bool ScopedImageAccess::isInside(const QString &canonicalPath, const QString &canonicalFolder)
{
    if (canonicalFolder.isEmpty() || canonicalPath.isEmpty())
        return false;
    // The root folder covers every absolute path except "/" itself.
    if (canonicalFolder == QLatin1String("/"))
        return canonicalPath.startsWith(QLatin1Char('/')) && canonicalPath.size() > 1;
    // The character after the prefix must be a separator, so "/a/bc" is not inside "/a/b" and a
    // folder is never inside itself.
    return canonicalPath.size() > canonicalFolder.size() && canonicalPath.startsWith(canonicalFolder)
        && canonicalPath.at(canonicalFolder.size()) == QLatin1Char('/');
}
