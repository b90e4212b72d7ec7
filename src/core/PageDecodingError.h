// The failure of reading a page (or one of its parts) from its coded form.
#pragma once

#include <QString>

#include <exception>
#include <string>

/// Thrown when a coded page cannot be read: a required key is missing or null, a value has the
/// wrong type, or a value cannot be understood (an identity or a date that does not parse, JSON
/// that is not JSON). `key()` names the offending key, empty for the record itself.
class PageDecodingError : public std::exception {
public:
    enum class Kind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted };

    PageDecodingError(Kind kind, QString key);

    Kind kind() const { return m_kind; }
    QString key() const { return m_key; }
    /// A sentence for the user, naming the key that failed.
    QString message() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_key;
    std::string m_what;
};
