#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

/// The few zip operations an OpenDocument file needs: reading the entries of a package Qt wrote
/// (sizes in the local headers) and writing a package with chosen entries stored or deflated.
class ZipArchive {
public:
    struct Entry {
        QString name;
        QByteArray data;
        bool deflated = true;
    };

    /// The entries in stored order, or none when the bytes are not such a zip.
    static std::optional<QList<Entry>> read(const QByteArray &zip);
    /// A zip of `entries` in their order, or nothing when compressing fails.
    static QByteArray write(const QList<Entry> &entries);
};
