#pragma once

#include <QWebEngineUrlRequestInterceptor>

/// Stops every request of our web pages that would leave the process: pages come from our own
/// page scheme and pictures are embedded as data, so nothing else is ever needed. The page's
/// content-security policy already forbids remote content; this holds even for a page without it.
class NetworkBlocker : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    /// Whether a request for `url` may go ahead.
    static bool allows(const QUrl &url);
};
