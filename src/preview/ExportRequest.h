#pragma once

#include "ScopedImageAccess.h"

#include <QString>
#include <QUrl>

#include <optional>

/// What a document hands over to be exported or printed: its Markdown, where it lives (for
/// local pictures), the folder it may also take pictures from, its title (for proposed file
/// names and the print job) and whether night mode, and so the dark page, is on.
struct ExportRequest {
    QString source;
    QUrl documentUrl;
    std::optional<ScopedImageAccess> imageAccess;
    QString title;
    bool nightMode = false;

    bool operator==(const ExportRequest &) const = default;
};
