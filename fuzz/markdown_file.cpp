// Decoding arbitrary bytes either fails with a read error or gives a file that writes back the
// very same bytes; arbitrary UTF-16 text either fails to write or reads back unchanged.
#include "MarkdownFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkDecoding(const QByteArray &bytes)
{
    MarkdownFile file;
    try {
        file = MarkdownFile::decode(bytes);
    } catch (const MarkdownFileError &error) {
        if (error.kind() != MarkdownFileError::Kind::read)
            std::abort();
        return;
    }
    if (!file.byteOrderMark.isEmpty() && file.byteOrderMark != byteOrderMarkFor(file.encoding))
        std::abort();
    if (file.data() != bytes)
        std::abort();
}

// The first byte picks the encoding and whether there is a mark; the rest is UTF-16 code units,
// lone surrogates included.
void checkEncoding(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return;
    const TextEncoding encodings[] = {TextEncoding::utf8, TextEncoding::utf16LittleEndian,
        TextEncoding::utf16BigEndian, TextEncoding::utf32LittleEndian, TextEncoding::utf32BigEndian};
    MarkdownFile file;
    file.encoding = encodings[data[0] % 5];
    if (data[0] & 0x80)
        file.byteOrderMark = byteOrderMarkFor(file.encoding);
    for (std::size_t i = 1; i + 1 < size; i += 2)
        file.source.append(QChar(char16_t(data[i] | data[i + 1] << 8)));

    QByteArray written;
    try {
        written = file.data();
    } catch (const MarkdownFileError &error) {
        if (error.kind() != MarkdownFileError::Kind::write)
            std::abort();
        return;
    }
    // Without a mark, text beginning with U+FEFF (or, in UTF-32 LE, NUL after it) reads back as a
    // mark, and the other encodings fall back to UTF-8: compare only where the encoding survives.
    if (file.byteOrderMark.isEmpty() && file.encoding != TextEncoding::utf8)
        return;
    if (file.byteOrderMark.isEmpty() && file.source.startsWith(QChar(0xFEFF)))
        return;
    // FF FE followed by text that starts with U+0000 is read as UTF-32: the one known ambiguity.
    if (file.encoding == TextEncoding::utf16LittleEndian && file.byteOrderMark.size() == 2
        && file.source.startsWith(QChar(0)))
        return;
    MarkdownFile read;
    try {
        read = MarkdownFile::decode(written);
    } catch (const MarkdownFileError &) {
        std::abort();
    }
    if (!(read == file))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    checkDecoding(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    checkEncoding(data, size);
    return 0;
}
