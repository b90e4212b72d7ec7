// The failure of reading or writing a Markdown file's text.
#pragma once

#include "TextEncoding.h"

#include <QString>

#include <exception>
#include <string>

/// Thrown when a file's bytes are not valid text in their encoding (read), or when the text
/// cannot be written in the file's encoding without loss (write). `message()` is a sentence for
/// an alert; nothing is written when saving fails.
class MarkdownFileError : public std::exception {
public:
    enum class Kind { read, write };

    /// `hasByteOrderMark` only matters for reading UTF-8: without a mark the file had no other
    /// encoding it could have been read in.
    MarkdownFileError(Kind kind, TextEncoding encoding, bool hasByteOrderMark = false);

    Kind kind() const { return m_kind; }
    TextEncoding encoding() const { return m_encoding; }
    QString message() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    TextEncoding m_encoding;
    bool m_hasByteOrderMark;
    std::string m_what;
};
