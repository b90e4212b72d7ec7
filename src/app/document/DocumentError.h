#pragma once

#include <QString>

#include <exception>

/// A document operation that failed: opening, saving, renaming. It names the file and says why,
/// in words fit for a message box; `message()` is the headline and `reason()` the detail.
class DocumentError : public std::exception {
public:
    enum class Kind {
        notFound,
        isDirectory,
        tooLarge,
        unreadable,
        invalidText,
        writeFailed,
        unencodable,
        invalidFileName,
        fileExists,
        renameFailed,
    };

    DocumentError(Kind kind, QString fileName, QString reason = {});

    Kind kind() const { return m_kind; }
    QString fileName() const { return m_fileName; }
    /// "The document “notes.md” could not be opened." and the like.
    QString message() const;
    /// Why, in a sentence: the fixed text of the kind, or the system's explanation.
    QString reason() const;
    const char *what() const noexcept override;

    /// The system's wording for an errno value, ending in a full stop.
    static QString systemReason(int errorNumber);

private:
    Kind m_kind;
    QString m_fileName;
    QString m_reason;
    mutable QByteArray m_what;
};
