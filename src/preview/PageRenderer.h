#pragma once

#include "ScopedImageAccess.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

/// The page that the preview, the exports and printing show: the Markdown rendered with the light
/// colours, or the dark ones in night mode, with pictures from the document's folder and the
/// folder the user allowed.
class PageRenderer {
public:
    static QByteArray page(const QString &source, const QUrl &documentUrl,
        const std::optional<ScopedImageAccess> &imageAccess, bool nightMode);
};
