#include "WebRenderSession.h"

#include "PreviewPage.h"

#include <QPrinter>
#include <QWebEngineView>

WebRenderSession::WebRenderSession(QByteArray html, ReadyHandler onReady, QObject *parent)
    : QObject(parent)
    , m_html(std::move(html))
    , m_onReady(std::move(onReady))
{
    m_webView = new QWebEngineView;
    m_webView->setAttribute(Qt::WA_DontShowOnScreen);
    m_webView->resize(794, 1123);
    m_page = new PreviewPage(m_webView);
    m_webView->setPage(m_page);
    connect(m_page, &PreviewPage::pageLoaded, this,
        [this](bool ok) { finish(ok ? std::nullopt : std::optional<ExportError>(ExportError::Kind::load)); });
    // A page too large for the renderer's memory takes the renderer down instead of failing to load.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        finish(ExportError(ExportError::Kind::load, QString(), QStringLiteral("the page renderer stopped")));
    });
}

WebRenderSession::~WebRenderSession()
{
    delete m_webView;
}

void WebRenderSession::start()
{
    m_page->showPage(m_html);
}

void WebRenderSession::print(std::shared_ptr<QPrinter> printer)
{
    m_printer = std::move(printer);
    m_printing = true;
    connect(m_webView, &QWebEngineView::printFinished, this, [this](bool ok) {
        m_printing = false;
        Q_EMIT printed(ok);
    });
    m_webView->print(m_printer.get());
}

void WebRenderSession::finish(std::optional<ExportError> error)
{
    if (m_completed)
        return;
    m_completed = true;
    // The handler may end the session; keep it alive until the call returns.
    const ReadyHandler onReady = m_onReady;
    onReady(*this, std::move(error));
}
