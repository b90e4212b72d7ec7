#include "document/DraftStore.h"

#include "document/DocumentError.h"
#include "document/DocumentFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <unistd.h>

namespace {

const QString suffix = QStringLiteral(".wendle-draft");

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

QString bootId()
{
    return QString::fromLatin1(readSmallFile(QStringLiteral("/proc/sys/kernel/random/boot_id")));
}

// Field 22 of /proc/PID/stat: the start time in clock ticks since boot. Together with the boot
// and the process id it names one process, even after its id has been reused. Empty when the
// process is gone, or dead and not yet reaped by its parent (a zombie): a crashed owner must not
// hold on to its drafts until someone waits for it.
QString startTimeOf(qint64 pid)
{
    const QByteArray stat = readSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // After the command: state is field 3, so start time (22) is at index 19.
    if (fields.size() <= 19 || fields.at(0) == "Z" || fields.at(0) == "X")
        return {};
    return QString::fromLatin1(fields.at(19));
}

} // namespace

DraftStore::DraftStore(QString directory)
    : m_directory(std::move(directory))
{
}

QString DraftStore::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Wendle/Autosave");
}

QString DraftStore::currentOwner()
{
    static const QString owner = ownerOf(::getpid());
    return owner;
}

QString DraftStore::ownerOf(qint64 pid)
{
    const QString startTime = startTimeOf(pid);
    if (startTime.isEmpty())
        return {};
    return bootId() + QLatin1Char(':') + QString::number(pid) + QLatin1Char(':') + startTime;
}

bool DraftStore::ownerIsAlive(const QString &owner)
{
    const QStringList parts = owner.split(QLatin1Char(':'));
    if (parts.size() != 3 || parts.at(0) != bootId())
        return false;
    bool ok = false;
    const qint64 pid = parts.at(1).toLongLong(&ok);
    return ok && pid > 0 && !parts.at(2).isEmpty() && startTimeOf(pid) == parts.at(2);
}

QString DraftStore::pathFor(const QUuid &id) const
{
    return m_directory + QLatin1Char('/') + id.toString(QUuid::WithoutBraces) + suffix;
}

void DraftStore::save(Draft draft) const
{
    draft.owner = currentOwner();
    if (!QDir().mkpath(m_directory))
        throw DocumentError(DocumentError::Kind::writeFailed, draft.displayName,
            QStringLiteral("The autosave folder %1 could not be created.").arg(m_directory));
    // Drafts hold private writing: readable by the user only.
    QFile::setPermissions(m_directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = pathFor(draft.id);
    if (!QFile::exists(path)) {
        QFile placeholder(path);
        if (placeholder.open(QIODevice::WriteOnly))
            placeholder.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    DocumentFile::write(path, QByteArray::fromStdString(toJson(draft).dump(1)));
}

void DraftStore::remove(const QUuid &id) const
{
    QFile::remove(pathFor(id));
}

std::optional<Draft> DraftStore::load(const QUuid &id) const
{
    QFile file(pathFor(id));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        Draft draft = draftFromJson(nlohmann::ordered_json::parse(file.readAll().toStdString()));
        if (draft.id != id)
            return std::nullopt;
        return draft;
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    }
}

QList<Draft> DraftStore::orphans() const
{
    QList<Draft> drafts;
    const QDir folder(m_directory);
    for (const QString &name : folder.entryList({QLatin1Char('*') + suffix}, QDir::Files)) {
        const QUuid id = QUuid::fromString(name.chopped(suffix.size()));
        if (id.isNull())
            continue;
        std::optional<Draft> draft = load(id);
        if (draft && !ownerIsAlive(draft->owner))
            drafts.append(*draft);
    }
    std::sort(
        drafts.begin(), drafts.end(), [](const Draft &a, const Draft &b) { return a.savedAt < b.savedAt; });
    return drafts;
}
