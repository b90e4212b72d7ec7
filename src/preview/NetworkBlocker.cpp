/*
 * Blocks each web request whose scheme, compared in lower case, is neither the preview's page
 * scheme nor data.
 */
#include "NetworkBlocker.h"

#include "PreviewEngine.h"

void NetworkBlocker::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!allows(info.requestUrl()))
        info.block(true);
}

bool NetworkBlocker::allows(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String(PreviewEngine::pageScheme) || scheme == QLatin1String("data");
}
