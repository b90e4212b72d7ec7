// A failure reported by the file system, passed on unchanged to the caller.
#pragma once

#include <QString>

#include <exception>
#include <string>

/// An operating-system error on one path: the errno value, the operation and the path. Items
/// that are links or not regular files where a regular file is required carry `unsupportedType`,
/// so that callers can tell "refused by us" from "failed in the kernel".
class FileSystemError : public std::exception {
public:
    FileSystemError(int code, QString operation, QString path, bool unsupportedType = false);

    /// The errno value.
    int code() const { return m_code; }
    QString operation() const { return m_operation; }
    QString path() const { return m_path; }
    /// The item is a symbolic link or some other non-regular file where a regular file was needed.
    bool isUnsupportedType() const { return m_unsupportedType; }
    QString message() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    int m_code;
    QString m_operation;
    QString m_path;
    bool m_unsupportedType;
    std::string m_what;
};
