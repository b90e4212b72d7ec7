#pragma once

#include <QString>

#include <exception>
#include <string>

/// Why a stored WritingPreferences record could not be read. Callers usually fall back to the
/// defaults; the message names the offending key for diagnostics and error reports.
class WritingPreferencesError : public std::exception {
public:
    enum class Kind {
        /// The text is not JSON.
        malformedJson,
        /// The record is not an object, or a key holds the wrong kind of value.
        typeMismatch,
        /// A setting that cannot fall back holds a value that names no case.
        dataCorrupted
    };

    WritingPreferencesError(Kind kind, QString key, QString detail);

    Kind kind() const { return m_kind; }
    /// The key at fault; empty when the record as a whole is at fault.
    const QString &key() const { return m_key; }
    QString message() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_key;
    QString m_detail;
    std::string m_what;
};
