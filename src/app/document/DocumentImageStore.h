#pragma once

#include "MarkdownDroppedImage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// Turns pasted or dropped pictures into Markdown image lines for a document: a file already in
/// the document's folder is linked where it lies, others are written into the "assets" folder
/// beside the document under a free name ("name.png", "name-2.png", …), or all of them are
/// embedded as data addresses.
///
/// Writing never replaces anything: every entry of the folder counts as taken, links included,
/// and each picture is written to a temporary file first and then linked to its name with a call
/// that fails when the name exists, so a file made meanwhile by another program survives.
class DocumentImageStore {
public:
    struct Outcome {
        QStringList lines; // one Markdown image per picture; empty on failure
        QStringList written; // files written, kept even when a later one failed
        std::optional<QString> error;
        /// The failure was a denied permission (or a read-only disk): embedding still works.
        bool permissionDenied = false;
    };

    /// Links or stores `images` for the document at `documentPath`. Stops at the first failure.
    static Outcome store(const QList<MarkdownDroppedImage> &images, const QString &documentPath);
    /// The pictures as Markdown images whose destinations carry their bytes.
    static QStringList embedded(const QList<MarkdownDroppedImage> &images);

    /// Alternative text inside image brackets: line breaks as spaces, backslashes and brackets
    /// escaped.
    static QString escapedAltText(const QString &text);
    /// Whether a relative path can stand in a link as it is: the renderer would read "#", "?" as
    /// the end of the path, "<", ">", line breaks and unbalanced parentheses end the destination,
    /// a ":" in the first segment makes a scheme, and "\" and "%" escape what follows.
    static bool linksAsItIs(const QString &relativePath);
};
