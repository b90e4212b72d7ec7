// The letter repository's own refusals, each with its fixed message.
#pragma once

#include <QString>

#include <exception>
#include <string>

class RepositoryError : public std::exception {
public:
    enum class Kind {
        identityMismatch, // detail: the file name
        unsafeTrashEntry, // detail: the path
        unreadableTrashLetter, // detail: the file name
        alreadyExists,
    };

    explicit RepositoryError(Kind kind, QString detail = {});

    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    QString message() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    Kind m_kind;
    QString m_detail;
    std::string m_what;
};
