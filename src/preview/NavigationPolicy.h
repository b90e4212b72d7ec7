#pragma once

#include <QUrl>

/// What the preview and the offscreen pages do with a navigation: only the page we load ourselves
/// may load; a clicked link never moves the page, and only web and mail links are handed to the
/// desktop's default handler. Everything else (relative links, "about:" pages, files, redirects,
/// form posts) is cancelled.
class NavigationPolicy {
public:
    enum class Decision { allow, cancel, openExternally };

    /// `isLinkActivation` is true for a clicked link; `ownPage` is the address we are loading.
    static Decision decide(const QUrl &url, bool isLinkActivation, const QUrl &ownPage);

    /// Whether a clicked link to `url` goes to the desktop: "http", "https" and "mailto" only.
    static bool opensExternally(const QUrl &url);
};
