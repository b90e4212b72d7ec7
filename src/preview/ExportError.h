#pragma once

#include <QString>

#include <exception>
#include <string>

/// The failure of an export or a print job: the page did not load, the PDF could not be made, the
/// page could not be converted or printed, or a file could not be read or written. `message()` is a sentence
/// for an alert; when writing fails, nothing of the new file is left behind.
class ExportError : public std::exception {
public:
    enum class Kind { load, pdf, conversion, write, read, print };

    /// `subject` is the file concerned (for `write` and `read`); `reason` the system's own words.
    ExportError(Kind kind, QString subject = {}, QString reason = {});

    Kind kind() const { return m_kind; }
    QString message() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_subject;
    QString m_reason;
    std::string m_what;
};
