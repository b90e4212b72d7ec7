#pragma once

#include <QByteArray>
#include <QHash>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

/// Serves our HTML pages to the web engine under addresses of the page scheme. Loading a page as
/// a string is limited to about 2 MB; served pages have no such limit, so a long document
/// previews and exports like a short one. Each page stays available until its owner withdraws it.
class PreviewPages : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    /// Makes `html` (UTF-8) available at a new address and returns it.
    QUrl publish(const QByteArray &html);
    /// Forgets the page at `url`; later requests for it fail.
    void withdraw(const QUrl &url);
    bool contains(const QUrl &url) const;

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    static QString key(const QUrl &url);

    QHash<QString, QByteArray> m_pages;
    quint64 m_serial = 0;
};
