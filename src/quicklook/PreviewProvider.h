#pragma once

#include <QByteArray>
#include <QString>

/// Renders a Markdown file into the page the application shows in its preview, for file
/// managers and scripts: the colour theme follows the viewer's appearance, and pictures are
/// embedded from the file's own folder only (the tool has no granted folders).
class PreviewProvider {
public:
    /// The page for the file at `path`, as UTF-8. Throws PreviewError when the file cannot be
    /// read or decoded; rendering itself never fails.
    static QByteArray providePreview(const QString &path);
};
