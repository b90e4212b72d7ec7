/*
 * Builds each relocation refusal's user-facing message from its kind and path. The message is
 * cached as a std::string at construction, so what() returns a pointer that stays valid as long as
 * the error does.
 */
#include "LibraryLocationError.h"

LibraryLocationError::LibraryLocationError(Kind kind, QString path)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_what(message().toStdString())
{
}

QString LibraryLocationError::message() const
{
    switch (m_kind) {
    case Kind::invalidLibrary:
        return u"The library at " + m_path
            + u" is unavailable or is missing its Letters or Recently Deleted folder. Reconnect its disk or "
              u"choose its original folder.";
    case Kind::unsupportedEntry:
        return u"The library contains a link or unsupported file at " + m_path
            + u". Its original files were left untouched.";
    case Kind::verificationFailed:
        return u"Tollaby could not verify the copied file at " + m_path
            + u". The current library has not changed.";
    // This message, like the destinationNotEmpty one, ignores the path.
    case Kind::overlappingLocations:
        return QStringLiteral(
            "Choose a different folder outside the current library. A library cannot be copied "
            "into itself or into a folder that contains it.");
    case Kind::destinationNotEmpty:
        // Falls through to the return below, which also serves any value outside the enum.
        break;
    }
    return QStringLiteral("Choose an empty folder, or create a new one. Tollaby will not overwrite or merge "
                          "another folder's contents.");
}
