#pragma once

#include <QString>

/// The rules for renaming a document's file from its window: which names are acceptable, what the
/// new file is called, and a move that never replaces a file already there (a plain rename on
/// Linux silently would).
class DocumentRename {
public:
    /// The name with surrounding white space removed; throws `DocumentError` (invalidFileName) for
    /// an empty name, "." or "..", or one holding "/", ":", U+0000 or a line break.
    static QString validatedName(const QString &name);

    /// The extension of a file name without its dot, or empty: a leading dot starts a hidden
    /// file's name (".notes", ".md"), and a trailing one ("notes.") leaves no extension.
    static QString extensionOf(const QString &fileName);
    /// The file name without its extension: what the window shows and renaming starts from.
    static QString baseNameOf(const QString &fileName);

    /// The file name for `name` next to `currentPath`: the current extension is added unless the
    /// name already ends in it (compared without regard to case).
    static QString fileNameFor(const QString &currentPath, const QString &name);

    /// Moves `from` to `to` unless something exists at `to`. Throws `DocumentError`: fileExists
    /// (both files left as they were) or renameFailed with the system's reason.
    static void moveWithoutReplacing(const QString &from, const QString &to);
};
