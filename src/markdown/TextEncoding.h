// The Unicode encodings a Markdown file is read and written in.
#pragma once

#include <QByteArray>
#include <QString>

enum class TextEncoding { utf8, utf16LittleEndian, utf16BigEndian, utf32LittleEndian, utf32BigEndian };

/// "UTF-8", "UTF-16 little-endian" and so on, for messages and the user interface.
QString textEncodingName(TextEncoding encoding);
/// The byte-order mark that belongs to `encoding`.
QByteArray byteOrderMarkFor(TextEncoding encoding);
