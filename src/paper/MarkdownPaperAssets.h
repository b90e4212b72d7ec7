#pragma once

#include "ScopedImageAccess.h"

#include <QUrl>
#include <QUuid>

#include <optional>

/// Where the paper finds the pictures a document links: the document's location, the base for
/// relative paths, and the folder access the user granted for it. A change of either means that
/// pictures read before may no longer be the right ones, so the styler empties its image cache.
struct MarkdownPaperAssets {
    std::optional<QUrl> documentURL;
    std::optional<ScopedImageAccess> access;

    /// The identity of the current file access, if any.
    std::optional<QUuid> accessID() const
    {
        return access ? std::optional<QUuid>(access->id()) : std::nullopt;
    }

    friend bool operator==(const MarkdownPaperAssets &, const MarkdownPaperAssets &) = default;
};
