#include "RenderedMarkdownView.h"

#include "BackgroundTask.h"
#include "NavigationPolicy.h"
#include "PageRenderer.h"
#include "PreviewPage.h"

#include <QMenu>
#include <QVBoxLayout>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineView>

namespace {

// The paper colours of the page, shown before the first page has loaded so it does not flash white.
QColor paperColor(bool nightMode)
{
    return nightMode ? QColor(0x22, 0x28, 0x21) : QColor(0xf5, 0xf1, 0xe4);
}

} // namespace

RenderedMarkdownView::RenderedMarkdownView(QWidget *parent)
    : QWidget(parent)
    , m_coordinator(*this)
{
    m_view = new QWebEngineView(this);
    m_page = new PreviewPage(m_view);
    m_page->setBackgroundColor(paperColor(false));
    m_view->setPage(m_page);
    m_view->setAcceptDrops(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, &RenderedMarkdownView::showContextMenu);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(m_page, &PreviewPage::pageLoaded, this, [this](bool ok) {
        if (!ok || m_shownGeneration != m_wantedGeneration)
            return;
        m_recovering = false;
        m_coordinator.loadFinished();
        Q_EMIT pageReady();
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        // Load the page again once; a page that keeps taking its renderer down stays blank.
        if (m_recovering)
            return;
        m_recovering = true;
        m_coordinator.invalidate();
        m_coordinator.update(m_preview);
    });
}

RenderedMarkdownView::~RenderedMarkdownView() = default;

void RenderedMarkdownView::apply(const RenderedMarkdown &preview)
{
    if (preview.nightMode != m_preview.nightMode || !m_coordinator.input())
        m_page->setBackgroundColor(paperColor(preview.nightMode));
    m_preview = preview;
    m_coordinator.update(preview);
}

void RenderedMarkdownView::loadPage(const RenderedMarkdown::PreviewInput &)
{
    ++m_wantedGeneration;
    if (!m_renderingGeneration)
        startRender();
}

void RenderedMarkdownView::startRender()
{
    m_renderingGeneration = m_wantedGeneration;
    const quint64 generation = m_renderingGeneration;
    const RenderedMarkdown preview = m_preview;
    BackgroundTask::run<QByteArray>(
        this,
        [preview] {
            return PageRenderer::page(
                preview.source, preview.documentUrl, preview.imageAccess, preview.nightMode);
        },
        [this, generation](QByteArray html) { rendered(generation, html); });
}

void RenderedMarkdownView::rendered(quint64 generation, const QByteArray &html)
{
    m_renderingGeneration = 0;
    if (generation != m_wantedGeneration) {
        startRender();
        return;
    }
    m_shownGeneration = generation;
    m_page->showPage(html);
}

void RenderedMarkdownView::runScript(const QString &script)
{
    m_page->runScript(script);
}

void RenderedMarkdownView::showContextMenu(const QPoint &position)
{
    QMenu menu(this);
    if (const QWebEngineContextMenuRequest *request = m_view->lastContextMenuRequest();
        request && NavigationPolicy::opensExternally(request->linkUrl()))
        menu.addAction(m_page->action(QWebEnginePage::CopyLinkToClipboard));
    menu.addAction(m_page->action(QWebEnginePage::Copy));
    menu.addAction(m_page->action(QWebEnginePage::SelectAll));
    menu.exec(m_view->mapToGlobal(position));
}
