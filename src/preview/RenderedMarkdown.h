#pragma once

#include "ScopedImageAccess.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

/// What the preview pane should show, as the document window describes it each time it updates
/// the pane: the Markdown with where it lives and which pictures it may embed, the page colours,
/// the editor's scroll position to follow and a heading to jump to.
struct RenderedMarkdown {
    /// The part that decides the page's content: any change to it reloads the page, everything
    /// else is done with small scripts in the page that is already there.
    struct PreviewInput {
        QString source;
        QUrl documentUrl;
        /// The folder permission's identifier; a new permission makes newly readable pictures
        /// appear.
        std::optional<QUuid> imageAccessId;
        bool nightMode = false;

        bool operator==(const PreviewInput &) const = default;
    };

    QString source;
    /// The Markdown file's location, for local pictures; empty for an untitled document.
    QUrl documentUrl;
    /// The folder the user allowed pictures to come from, beside the document's own folder.
    std::optional<ScopedImageAccess> imageAccess;
    bool nightMode = false;
    /// The editor's scroll position 0...1 for the preview to follow; none when it should not.
    std::optional<double> scrollFraction;
    /// The anchor of a heading to scroll to.
    std::optional<QString> jumpSlug;
    /// Changes whenever a new jump is requested, so the same heading can be revealed twice.
    int jumpToken = 0;

    PreviewInput input() const
    {
        return {source, documentUrl,
            imageAccess ? std::optional<QUuid>(imageAccess->id()) : std::optional<QUuid>(), nightMode};
    }

    bool operator==(const RenderedMarkdown &) const = default;
};
