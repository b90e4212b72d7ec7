/*
 * Turns a file's raw bytes into text and back again, checking the bytes strictly. `decode` finds
 * the encoding from a leading byte-order mark, or assumes UTF-8 if there is none, and hands the
 * remaining bytes to one of three decoders. Each decoder fills a `Utf16Writer`. `data` makes two
 * passes over the text's code points with `forEachCodePoint`: the first checks the text and counts
 * the output size, and the second writes the bytes into a buffer allocated exactly once.
 * Ill-formed input on either side ends in a `MarkdownFileError` rather than partial output.
 */
#include "MarkdownFile.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

// The codecs are written out here rather than taken from QStringDecoder, which replaces bad
// input with U+FFFD and swallows a leading mark, while a file must either come back byte for
// byte or fail. Every loop is one linear pass.

namespace {

// The UTF-32 entries come before the UTF-16 ones because, in the standard marks, the little-endian
// UTF-32 mark begins with the little-endian UTF-16 mark; the first match wins.
constexpr std::array markTable {TextEncoding::utf32LittleEndian, TextEncoding::utf32BigEndian,
    TextEncoding::utf8, TextEncoding::utf16LittleEndian, TextEncoding::utf16BigEndian};

// A unit is a high surrogate when its top six bits are 110110, which covers 0xD800 to 0xDBFF; low
// surrogates cover 0xDC00 to 0xDFFF.
bool isHighSurrogate(char16_t unit)
{
    return (unit & 0xFC00) == 0xD800;
}
bool isLowSurrogate(char16_t unit)
{
    return (unit & 0xFC00) == 0xDC00;
}

// A QString of `capacity` code units to fill through `units()`, then cut to what was written.
class Utf16Writer {
public:
    // `capacity` must be an upper bound on the units written, because callers write through the
    // raw pointer with no bounds check; `Qt::Uninitialized` skips filling memory that is about to
    // be overwritten.
    explicit Utf16Writer(qsizetype capacity)
        : m_text(capacity, Qt::Uninitialized)
    {
    }
    char16_t *units() { return reinterpret_cast<char16_t *>(m_text.data()); }
    QString finish(qsizetype written)
    {
        // Truncating before moving out keeps the unused tail of the capacity out of the returned
        // text.
        m_text.truncate(written);
        return std::move(m_text);
    }

private:
    QString m_text;
};

std::optional<QString> decodeUtf8(const unsigned char *bytes, qsizetype size)
{
    // UTF-8 never takes more UTF-16 code units than bytes.
    Utf16Writer writer(size);
    char16_t *out = writer.units();
    qsizetype written = 0;
    qsizetype i = 0;
    while (i < size) {
        // Plain ASCII dominates Markdown: copy it eight bytes at a time.
        while (i + 8 <= size) {
            std::uint64_t block;
            std::memcpy(&block, bytes + i, 8);
            // The mask tests the high bit of each of the eight bytes; a single non-ASCII byte ends
            // the fast copy, and the byte-by-byte path below takes over from that point.
            if (block & 0x8080808080808080ULL)
                break;
            for (int k = 0; k < 8; ++k)
                out[written++] = bytes[i + k];
            i += 8;
        }
        if (i >= size)
            break;
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out[written++] = lead;
            ++i;
            continue;
        }
        // Well-formed sequences as Unicode defines them: no overlong forms, no surrogates, nothing
        // above U+10FFFF. The second byte's range depends on the lead byte.
        int trailing;
        unsigned char secondMin = 0x80, secondMax = 0xBF;
        char32_t codePoint;
        // Lead bytes 0xC0 and 0xC1 are rejected because they could only start overlong two-byte
        // forms, and leads of 0xF5 or above would exceed U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            trailing = 1;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trailing = 2;
            codePoint = lead & 0x0F;
            // After 0xE0 a second byte below 0xA0 would be an overlong form of something under
            // U+0800; after 0xED a second byte above 0x9F would encode a surrogate.
            if (lead == 0xE0)
                secondMin = 0xA0;
            else if (lead == 0xED)
                secondMax = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trailing = 3;
            codePoint = lead & 0x07;
            // After 0xF0 a second byte below 0x90 would be an overlong form under U+10000; after
            // 0xF4 one above 0x8F would go past U+10FFFF.
            if (lead == 0xF0)
                secondMin = 0x90;
            else if (lead == 0xF4)
                secondMax = 0x8F;
        } else {
            return std::nullopt;
        }
        // The lead byte and all of its trailing bytes must be present, so a sequence cut off at
        // the end of the data fails.
        if (size - i <= trailing)
            return std::nullopt;
        for (int k = 1; k <= trailing; ++k) {
            const unsigned char byte = bytes[i + k];
            const unsigned char low = k == 1 ? secondMin : 0x80;
            const unsigned char high = k == 1 ? secondMax : 0xBF;
            if (byte < low || byte > high)
                return std::nullopt;
            // For E2 82 AC the value builds as 0x2, then 0x82, then 0x20AC.
            codePoint = (codePoint << 6) | (byte & 0x3F);
        }
        i += trailing + 1;
        if (codePoint >= 0x10000) {
            // For U+1F600, subtracting 0x10000 gives 0xF600; its top ten bits give 0xD83D and its
            // low ten bits give 0xDE00.
            out[written++] = char16_t(0xD800 + ((codePoint - 0x10000) >> 10));
            out[written++] = char16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            out[written++] = char16_t(codePoint);
        }
    }
    return writer.finish(written);
}

std::optional<QString> decodeUtf16(const unsigned char *bytes, qsizetype size, bool bigEndian)
{
    // An odd byte count leaves half a code unit over, so the data cannot be whole UTF-16.
    if (size % 2 != 0)
        return std::nullopt;
    const qsizetype count = size / 2;
    Utf16Writer writer(count);
    char16_t *out = writer.units();
    // `high` is the index of the more significant byte within each pair; for little-endian bytes
    // 41 00 this yields 0x0041.
    const int high = bigEndian ? 0 : 1;
    for (qsizetype i = 0; i < count; ++i)
        out[i] = char16_t(bytes[2 * i + high] << 8 | bytes[2 * i + 1 - high]);
    // Surrogates must come in high-low pairs.
    for (qsizetype i = 0; i < count; ++i) {
        if (isHighSurrogate(out[i])) {
            // A high surrogate at the very end, or one followed by anything but a low surrogate,
            // fails; `++i` then skips the low surrogate it was paired with.
            if (i + 1 == count || !isLowSurrogate(out[i + 1]))
                return std::nullopt;
            ++i;
        } else if (isLowSurrogate(out[i])) {
            return std::nullopt;
        }
    }
    return writer.finish(count);
}

std::optional<QString> decodeUtf32(const unsigned char *bytes, qsizetype size, bool bigEndian)
{
    if (size % 4 != 0)
        return std::nullopt;
    const qsizetype count = size / 4;
    // Each code point takes at most two UTF-16 units, so twice the count is enough capacity.
    Utf16Writer writer(count * 2);
    char16_t *out = writer.units();
    qsizetype written = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const unsigned char *b = bytes + 4 * i;
        const char32_t codePoint = bigEndian
            ? char32_t(b[0]) << 24 | char32_t(b[1]) << 16 | char32_t(b[2]) << 8 | b[3]
            : char32_t(b[3]) << 24 | char32_t(b[2]) << 16 | char32_t(b[1]) << 8 | b[0];
        // Values above U+10FFFF and the surrogate range are not code points in UTF-32 and make the
        // whole decode fail.
        if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return std::nullopt;
        if (codePoint >= 0x10000) {
            out[written++] = char16_t(0xD800 + ((codePoint - 0x10000) >> 10));
            out[written++] = char16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            out[written++] = char16_t(codePoint);
        }
    }
    return writer.finish(written);
}

// Calls `emit` with every code point of `text`; false when a surrogate is unpaired.
template<typename Emit> bool forEachCodePoint(const QString &text, Emit emit)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype count = text.size();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (isHighSurrogate(unit)) {
            if (i + 1 == count || !isLowSurrogate(units[i + 1]))
                return false;
            // For D83D DE00 this gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            emit(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (isLowSurrogate(unit)) {
            return false;
        } else {
            emit(char32_t(unit));
        }
    }
    return true;
}

qsizetype utf8Length(char32_t codePoint)
{
    // These are the UTF-8 byte counts at the 7-, 11- and 16-bit limits; `data` relies on them to
    // size its output buffer.
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

} // namespace

// With no matching mark, `file` keeps its default UTF-8 encoding and an empty mark. Empty data
// decodes to empty text.
MarkdownFile MarkdownFile::decode(const QByteArray &data)
{
    MarkdownFile file;
    for (TextEncoding encoding : markTable) {
        const QByteArray mark = byteOrderMarkFor(encoding);
        if (data.startsWith(mark)) {
            file.encoding = encoding;
            file.byteOrderMark = mark;
            break;
        }
    }

    // Decoding starts after the mark, so the mark never reaches `source`; it is kept apart so
    // `data` can write it back.
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData()) + file.byteOrderMark.size();
    const qsizetype size = data.size() - file.byteOrderMark.size();
    std::optional<QString> source;
    switch (file.encoding) {
    case TextEncoding::utf8:
        source = decodeUtf8(bytes, size);
        break;
    case TextEncoding::utf16LittleEndian:
    case TextEncoding::utf16BigEndian:
        source = decodeUtf16(bytes, size, file.encoding == TextEncoding::utf16BigEndian);
        break;
    case TextEncoding::utf32LittleEndian:
    case TextEncoding::utf32BigEndian:
        source = decodeUtf32(bytes, size, file.encoding == TextEncoding::utf32BigEndian);
        break;
    }
    // The exception records whether a mark was present, which decides the message shown for UTF-8.
    if (!source)
        throw MarkdownFileError(MarkdownFileError::Kind::read, file.encoding, !file.byteOrderMark.isEmpty());
    file.source = std::move(*source);
    return file;
}

QByteArray MarkdownFile::data() const
{
    // First pass: validate and measure, so the output is allocated once and nothing is produced
    // for text that cannot be written.
    qsizetype encodedSize = 0;
    // This pass only counts bytes; it stops at the first unpaired surrogate and reports false.
    const bool wellFormed = forEachCodePoint(source, [&](char32_t codePoint) {
        switch (encoding) {
        case TextEncoding::utf8:
            encodedSize += utf8Length(codePoint);
            break;
        case TextEncoding::utf16LittleEndian:
        case TextEncoding::utf16BigEndian:
            encodedSize += codePoint >= 0x10000 ? 4 : 2;
            break;
        case TextEncoding::utf32LittleEndian:
        case TextEncoding::utf32BigEndian:
            encodedSize += 4;
            break;
        }
    });
    // Throwing here, before any allocation, means no bytes at all are produced for text that
    // cannot be written.
    if (!wellFormed)
        throw MarkdownFileError(MarkdownFileError::Kind::write, encoding);

    QByteArray result(byteOrderMark.size() + encodedSize, Qt::Uninitialized);
    std::memcpy(result.data(), byteOrderMark.constData(), byteOrderMark.size());
    auto *out = reinterpret_cast<unsigned char *>(result.data()) + byteOrderMark.size();
    const bool bigEndian
        = encoding == TextEncoding::utf16BigEndian || encoding == TextEncoding::utf32BigEndian;

    // Big-endian output puts the high byte first and little-endian output the low byte first.
    auto putUnit16 = [&](char16_t unit) {
        *out++ = static_cast<unsigned char>(bigEndian ? unit >> 8 : unit & 0xFF);
        *out++ = static_cast<unsigned char>(bigEndian ? unit & 0xFF : unit >> 8);
    };

    // The first pass has already proved the text well-formed, so this pass ignores the result and
    // writes exactly `encodedSize` bytes.
    forEachCodePoint(source, [&](char32_t codePoint) {
        switch (encoding) {
        case TextEncoding::utf8:
            // U+20AC becomes 0xE0|0x2, 0x80|0x02 and 0x80|0x2C, which is E2 82 AC.
            if (codePoint < 0x80) {
                *out++ = static_cast<unsigned char>(codePoint);
            } else if (codePoint < 0x800) {
                *out++ = static_cast<unsigned char>(0xC0 | codePoint >> 6);
                *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
            } else if (codePoint < 0x10000) {
                *out++ = static_cast<unsigned char>(0xE0 | codePoint >> 12);
                *out++ = static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F));
                *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
            } else {
                *out++ = static_cast<unsigned char>(0xF0 | codePoint >> 18);
                *out++ = static_cast<unsigned char>(0x80 | (codePoint >> 12 & 0x3F));
                *out++ = static_cast<unsigned char>(0x80 | (codePoint >> 6 & 0x3F));
                *out++ = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
            }
            break;
        case TextEncoding::utf16LittleEndian:
        case TextEncoding::utf16BigEndian:
            if (codePoint >= 0x10000) {
                putUnit16(char16_t(0xD800 + ((codePoint - 0x10000) >> 10)));
                putUnit16(char16_t(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
            } else {
                putUnit16(char16_t(codePoint));
            }
            break;
        case TextEncoding::utf32LittleEndian:
        case TextEncoding::utf32BigEndian:
            // The shift order sets the byte order: 24 first writes the most significant byte
            // first.
            for (int shift : bigEndian ? std::array {24, 16, 8, 0} : std::array {0, 8, 16, 24})
                *out++ = static_cast<unsigned char>(codePoint >> shift & 0xFF);
            break;
        }
    });
    return result;
}
