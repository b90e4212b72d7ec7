#pragma once

#include "ScopedImageAccess.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

/// The rendered preview as the document desk drives it: the desk says what to show each time
/// something changes, and the pane decides whether that needs a new page or only a scroll.
/// Creating one may start the web engine, so the desk makes it only when a mode first shows it.
class PreviewPane : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString source;
        /// The Markdown file, for pictures beside it; empty for an untitled document.
        QUrl documentUrl;
        /// The folder the user allowed pictures from; a new grant must reload the page.
        std::optional<ScopedImageAccess> imageAccess;
        bool nightMode = false;
        /// The editor's scroll position for the preview to follow; none when it should not.
        std::optional<double> scrollFraction;
        std::optional<QString> jumpSlug;
        /// Changes with every jump request, so the same heading can be revealed twice.
        int jumpToken = 0;

        bool operator==(const Content &) const = default;
    };

    using QWidget::QWidget;

    virtual void showContent(const Content &content) = 0;
};
