// A Markdown file's text with the encoding and byte-order mark it was found in.
#pragma once

#include "MarkdownFileError.h"
#include "TextEncoding.h"

#include <QByteArray>
#include <QString>

/// The bridge between a file's bytes and its text. Decoding picks the encoding from the
/// byte-order mark (UTF-8 without one) and decodes strictly, replacing nothing; `data()` writes
/// the text back in the same encoding behind the same mark, so a file read and saved unedited
/// comes back byte for byte. Pure and reentrant: no file access, no shared state.
struct MarkdownFile {
    QString source;
    TextEncoding encoding = TextEncoding::utf8;
    /// Empty, or exactly the mark of `encoding`; only decoding sets it.
    QByteArray byteOrderMark;

    /// Throws MarkdownFileError (read) when the bytes are not valid text in their encoding.
    static MarkdownFile decode(const QByteArray &data);
    /// Throws MarkdownFileError (write) when `source` holds an unpaired surrogate, which no
    /// Unicode encoding can represent; no bytes are produced then.
    QByteArray data() const;

    bool operator==(const MarkdownFile &) const = default;
};
