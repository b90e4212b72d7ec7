#include "NavigationPolicy.h"

NavigationPolicy::Decision NavigationPolicy::decide(
    const QUrl &url, bool isLinkActivation, const QUrl &ownPage)
{
    if (url.isEmpty() || !url.isValid())
        return Decision::cancel;
    // Links first: a link to "about:blank" or to a fragment must not replace the page.
    if (isLinkActivation)
        return opensExternally(url) ? Decision::openExternally : Decision::cancel;
    if (!ownPage.isEmpty() && url.adjusted(QUrl::RemoveFragment) == ownPage.adjusted(QUrl::RemoveFragment))
        return Decision::allow;
    return Decision::cancel;
}

bool NavigationPolicy::opensExternally(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http")
        || scheme == QLatin1String("mailto");
}
