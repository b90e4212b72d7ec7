#include "PreviewPages.h"

#include "PreviewEngine.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>

QUrl PreviewPages::publish(const QByteArray &html)
{
    QUrl url;
    url.setScheme(QLatin1String(PreviewEngine::pageScheme));
    url.setHost(QStringLiteral("page"));
    url.setPath(QLatin1Char('/') + QString::number(++m_serial));
    m_pages.insert(key(url), html);
    return url;
}

void PreviewPages::withdraw(const QUrl &url)
{
    m_pages.remove(key(url));
}

bool PreviewPages::contains(const QUrl &url) const
{
    return m_pages.contains(key(url));
}

void PreviewPages::requestStarted(QWebEngineUrlRequestJob *job)
{
    // Only a GET for a published page succeeds. The key ignores the fragment, so an address with
    // "#top" still finds its page.
    const auto page = m_pages.constFind(key(job->requestUrl()));
    if (page == m_pages.constEnd() || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The buffer shares the page's bytes; the job deletes it when the engine has read them.
    auto *buffer = new QBuffer(job);
    buffer->setData(*page);
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html;charset=utf-8"), buffer);
}

QString PreviewPages::key(const QUrl &url)
{
    return url.host() + url.path();
}
