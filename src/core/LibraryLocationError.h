// The refusals of library relocation, each with its fixed message.
#pragma once

#include <QString>

#include <exception>
#include <string>

class LibraryLocationError : public std::exception {
public:
    enum class Kind {
        invalidLibrary, // detail: the library path
        unsupportedEntry, // detail: the path of the link or special file
        verificationFailed, // detail: the path of the copy that failed
        overlappingLocations,
        destinationNotEmpty,
    };

    explicit LibraryLocationError(Kind kind, QString path = {});

    Kind kind() const { return m_kind; }
    QString path() const { return m_path; }
    QString message() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_path;
    std::string m_what;
};
