/*
 * Reads and writes the plain zip layout an OpenDocument package uses: for each entry a local
 * header and then its data, followed by a central directory and an end record, all little-endian.
 * read walks the local headers front to back and inflates deflated entries with zlib. write builds
 * the local part and the central directory side by side and joins them at the end.
 */
#include "ZipArchive.h"

#include <zlib.h>

namespace {

constexpr quint32 localSignature = 0x04034b50;
constexpr quint32 centralSignature = 0x02014b50;
constexpr quint32 endSignature = 0x06054b50;
constexpr quint16 storedMethod = 0;
constexpr quint16 deflatedMethod = 8;
constexpr quint16 utf8NamesFlag = 0x800;
constexpr quint16 dataDescriptorFlag = 0x8;
constexpr quint16 dosDate1980 = 0x21; // 1 January 1980: the package's bytes do not depend on the clock

// Reads a little-endian field of `size` bytes: 0x34 0x12 with size 2 give 0x1234. Callers check
// that the bytes exist.
quint32 number(const QByteArray &bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// Appends the low `size` bytes of `value`, least significant first.
void put(QByteArray &out, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// Negative window bits mean raw deflate with no zlib header, which is what zip stores. The buffer
// is exactly the declared size, and only a finished stream that filled it exactly is accepted, so
// a wrong size in the header rejects the entry.
std::optional<QByteArray> inflateRaw(const QByteArray &compressed, quint32 size)
{
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (result != Z_STREAM_END || stream.total_out != size)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> deflateRaw(const QByteArray &data)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound leaves room for all the output, so one Z_FINISH call must reach the end of the
    // stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const uLong written = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    out.truncate(qsizetype(written));
    return out;
}

} // namespace

std::optional<QList<ZipArchive::Entry>> ZipArchive::read(const QByteArray &zip)
{
    QList<Entry> entries;
    qsizetype at = 0;
    // A local header is 30 bytes, and reading stops at the first position that does not hold one.
    while (at + 30 <= zip.size() && number(zip, at, 4) == localSignature) {
        const quint32 flags = number(zip, at + 6, 2);
        const quint32 method = number(zip, at + 8, 2);
        const quint32 compressedSize = number(zip, at + 18, 4);
        const quint32 size = number(zip, at + 22, 4);
        const qsizetype nameAt = at + 30;
        // Data follows the header, the name and the extra field: an 8-byte name with no extra
        // field puts it at at + 38.
        const qsizetype dataAt = nameAt + number(zip, at + 26, 2) + number(zip, at + 28, 2);
        // With a data descriptor the sizes in the local header may be zero, so such a package is
        // refused rather than misread.
        if ((flags & dataDescriptorFlag) || dataAt + qsizetype(compressedSize) > zip.size())
            return std::nullopt;
        Entry entry;
        entry.name = QString::fromUtf8(zip.mid(nameAt, number(zip, at + 26, 2)));
        const QByteArray raw = zip.mid(dataAt, compressedSize);
        if (method == storedMethod) {
            entry.deflated = false;
            entry.data = raw;
        } else if (method == deflatedMethod) {
            const auto data = inflateRaw(raw, size);
            if (!data)
                return std::nullopt;
            entry.data = *data;
        } else {
            return std::nullopt;
        }
        entries.append(std::move(entry));
        at = dataAt + compressedSize;
    }
    // If there are no entries, or the local entries are not followed by the central directory, the
    // whole archive is rejected.
    if (entries.isEmpty() || at + 4 > zip.size() || number(zip, at, 4) != centralSignature)
        return std::nullopt;
    return entries;
}

QByteArray ZipArchive::write(const QList<Entry> &entries)
{
    QByteArray out;
    QByteArray central;
    for (const Entry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        QByteArray data = entry.data;
        if (entry.deflated) {
            const auto compressed = deflateRaw(data);
            // If compression fails, the result is an empty array, not a partial zip.
            if (!compressed)
                return {};
            data = *compressed;
        }
        // The checksum covers the uncompressed bytes, and the sizes below give the stored length
        // first, then the original length.
        const quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef *>(entry.data.constData()), uInt(entry.data.size())));
        const quint16 method = entry.deflated ? deflatedMethod : storedMethod;
        // The offset is taken before the local header is appended, so the central directory points
        // to the start of that header.
        const quint32 offset = quint32(out.size());

        // What the local header and the central directory entry share, from the version needed on.
        QByteArray common;
        put(common, 20, 2);
        put(common, utf8NamesFlag, 2);
        put(common, method, 2);
        put(common, 0, 2);
        put(common, dosDate1980, 2);
        put(common, crc, 4);
        put(common, quint32(data.size()), 4);
        put(common, quint32(entry.data.size()), 4);
        put(common, quint32(name.size()), 2);
        put(common, 0, 2);

        put(out, localSignature, 4);
        out += common;
        out += name;
        out += data;

        put(central, centralSignature, 4);
        put(central, 20, 2); // made by
        central += common;
        put(central, 0, 2); // comment
        put(central, 0, 2); // disk
        put(central, 0, 2); // internal attributes
        put(central, 0, 4); // external attributes
        put(central, offset, 4);
        central += name;
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    // The end record holds both disk numbers as zero, the entry count twice, the directory's size
    // and offset, and no comment.
    put(out, endSignature, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, quint32(entries.size()), 2);
    put(out, quint32(entries.size()), 2);
    put(out, quint32(central.size()), 4);
    put(out, centralOffset, 4);
    put(out, 0, 2);
    return out;
}
