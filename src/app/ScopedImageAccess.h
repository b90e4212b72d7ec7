#pragma once

#include <QString>
#include <QUuid>

/// A folder the user has allowed pictures to be embedded from, for as long as the grant lives.
/// A new grant gets a new identity, so views that depend on what may be read can tell it apart.
class ScopedImageAccess {
public:
    explicit ScopedImageAccess(QString folder)
        : m_id(QUuid::createUuid())
        , m_folder(std::move(folder))
    {
    }

    QUuid id() const { return m_id; }
    QString folder() const { return m_folder; }

private:
    QUuid m_id;
    QString m_folder;
};
