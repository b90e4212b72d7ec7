/*
 * Keeps a newest-first list of at most limit absolute file paths, loaded from a JSON array when
 * constructed and written back in full after each change. note moves a path to the front and trims
 * the tail, while forget and clear remove entries; each change goes through store, which emits
 * changed and then rewrites the file.
 */
#include "document/RecentDocuments.h"

#include "document/DocumentError.h"
#include "document/DocumentFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

RecentDocuments::RecentDocuments(QString storePath, QObject *parent)
    : QObject(parent)
    , m_storePath(std::move(storePath))
{
    QFile file(m_storePath);
    // No file yet, or it cannot be read: start with an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return;
    try {
        const nlohmann::json json = nlohmann::json::parse(file.readAll().toStdString());
        for (const auto &entry : json) {
            // Entries that are not strings are skipped, and only the first limit strings are kept.
            if (entry.is_string() && m_paths.size() < limit)
                m_paths.append(QString::fromStdString(entry.get<std::string>()));
        }
    } catch (const nlohmann::json::exception &) {
        // Malformed JSON drops whatever was read rather than keeping a partial list.
        m_paths.clear();
    }
}

QString RecentDocuments::defaultStorePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Wendle/recent-documents.json");
}

void RecentDocuments::note(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Removing first makes noting a listed path move it to the front instead of duplicating it;
    // with ten paths, noting an eleventh drops the oldest.
    m_paths.removeAll(absolute);
    m_paths.prepend(absolute);
    while (m_paths.size() > limit)
        m_paths.removeLast();
    store();
}

void RecentDocuments::forget(const QString &path)
{
    if (m_paths.removeAll(path) > 0)
        store();
}

void RecentDocuments::clear()
{
    m_paths.clear();
    store();
}

void RecentDocuments::store()
{
    // Listeners hear of the change before the write, so menus follow the list even when writing
    // fails.
    Q_EMIT changed();
    nlohmann::json json = nlohmann::json::array();
    for (const QString &path : m_paths)
        json.push_back(path.toStdString());
    // The data folder may not exist yet.
    QDir().mkpath(QFileInfo(m_storePath).absolutePath());
    try {
        DocumentFile::write(m_storePath, QByteArray::fromStdString(json.dump(1)));
    } catch (const DocumentError &) {
        // History that cannot be kept is not worth an alert.
    }
}
