/*
 * Reads a zip archive's local file headers one after another from the start, decoding each
 * little-endian field with zipNumber, and returns the entries with their data either stored or
 * inflated through zlib's raw deflate. zipEntries keeps reading while a local header signature is
 * found, then requires a central directory header to follow. An entry with a data descriptor, an
 * unknown method, data running past the buffer or a failed inflate makes the whole result nullopt
 * rather than a partial list.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <zlib.h>

// The entries of a zip file in their stored order, read from the local headers, with their
// data inflated: enough to check a file as a word processor would open it.
struct ZipEntry {
    QString name;
    int method = -1; // 0 stored, 8 deflated
    QByteArray data;
};

// Builds the value from the highest byte down, so it reads little-endian: bytes 50 4B 03 04 with
// size 4 give 0x04034b50.
inline quint32 zipNumber(const QByteArray &bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

inline std::optional<QByteArray> inflateRaw(const QByteArray &compressed, quint32 size)
{
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream stream {};
    // Negative window bits select raw deflate with no zlib header, the form zip entries store.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    // A single Z_FINISH call must finish the stream into a buffer of exactly the declared size; a
    // stream that does not end or yields a different byte count gives nullopt.
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (result != Z_STREAM_END || stream.total_out != size)
        return std::nullopt;
    return out;
}

// None when the file is not a well-formed zip of local entries (no data descriptors).
inline std::optional<QList<ZipEntry>> zipEntries(const QByteArray &zip)
{
    QList<ZipEntry> entries;
    qsizetype at = 0;
    while (at + 30 <= zip.size() && zipNumber(zip, at, 4) == 0x04034b50) {
        ZipEntry entry;
        // Offsets 6, 8, 18, 22, 26 and 28 of the 30-byte local header hold the flags, method,
        // compressed size, uncompressed size, name length and extra length.
        const quint32 flags = zipNumber(zip, at + 6, 2);
        entry.method = int(zipNumber(zip, at + 8, 2));
        const quint32 compressedSize = zipNumber(zip, at + 18, 4);
        const quint32 size = zipNumber(zip, at + 22, 4);
        const quint32 nameLength = zipNumber(zip, at + 26, 2);
        const quint32 extraLength = zipNumber(zip, at + 28, 2);
        // Bit 3 means the sizes follow the data in a descriptor, so the header's sizes could not
        // locate the next entry.
        if (flags & 0x8)
            return std::nullopt;
        const qsizetype dataAt = at + 30 + nameLength + extraLength;
        if (dataAt + compressedSize > zip.size())
            return std::nullopt;
        entry.name = QString::fromUtf8(zip.mid(at + 30, nameLength));
        const QByteArray raw = zip.mid(dataAt, compressedSize);
        if (entry.method == 0) {
            entry.data = raw;
        } else if (entry.method == 8) {
            const auto data = inflateRaw(raw, size);
            if (!data)
                return std::nullopt;
            entry.data = *data;
        } else {
            return std::nullopt;
        }
        entries.append(entry);
        at = dataAt + compressedSize;
    }
    // At least one entry is required, and the byte after the last entry's data must start a
    // central directory header.
    if (entries.isEmpty() || zipNumber(zip, at, 4) != 0x02014b50)
        return std::nullopt;
    return entries;
}
