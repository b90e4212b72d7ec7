#pragma once

#include "PreviewSurface.h"
#include "RenderedMarkdown.h"

#include <QString>

#include <optional>

/// Decides, for every update of the preview pane, whether the page must be reloaded or only
/// scrolled, and holds scroll and jump requests that arrive while a page loads until it has
/// finished. The page reloads only when the `PreviewInput` changes; a jump waiting at the end of a
/// load wins over the scroll position.
class RenderedMarkdownCoordinator {
public:
    explicit RenderedMarkdownCoordinator(PreviewSurface &surface);

    /// Applies the pane's current description.
    void update(const RenderedMarkdown &preview);
    /// The page for the current input has finished loading.
    void loadFinished();
    /// Forgets the loaded page, so that the next update loads it again (after the page's
    /// renderer went away, for example).
    void invalidate();

    const std::optional<RenderedMarkdown::PreviewInput> &input() const { return m_input; }
    bool isLoaded() const { return m_isLoaded; }
    std::optional<double> pendingScrollFraction() const { return m_pendingScrollFraction; }
    std::optional<double> lastAppliedScrollFraction() const { return m_lastAppliedScrollFraction; }
    const std::optional<QString> &pendingJumpSlug() const { return m_pendingJumpSlug; }
    int lastJumpToken() const { return m_lastJumpToken; }

private:
    void applyScrollFraction(double fraction);
    void revealAnchor(const QString &slug);

    PreviewSurface &m_surface;
    std::optional<RenderedMarkdown::PreviewInput> m_input;
    bool m_isLoaded = false;
    std::optional<double> m_pendingScrollFraction;
    std::optional<double> m_lastAppliedScrollFraction;
    std::optional<QString> m_pendingJumpSlug;
    int m_lastJumpToken = 0;
};
