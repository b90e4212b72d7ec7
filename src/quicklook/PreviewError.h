#pragma once

#include <QString>

#include <exception>
#include <string>

/// Why a file could not be previewed: it could not be read, or its bytes are not text in any
/// encoding a Markdown file is read in. `message()` is the reason, without the file's name.
class PreviewError : public std::exception {
public:
    enum class Kind { read, decode };

    PreviewError(Kind kind, QString message);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_message;
    std::string m_what;
};
