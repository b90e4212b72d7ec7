#pragma once

#include "RenderedMarkdown.h"

#include <QString>

/// The page that the preview coordinator drives: the web view in the application, a recording
/// double in tests. Both calls return at once; the surface reports the end of a load back to the
/// coordinator.
class PreviewSurface {
public:
    virtual ~PreviewSurface() = default;

    /// Renders `input` and starts loading it, replacing whatever page is shown or loading.
    virtual void loadPage(const RenderedMarkdown::PreviewInput &input) = 0;
    /// Runs one of our own scripts in the current page without waiting for a result.
    virtual void runScript(const QString &script) = 0;
};
