#include "RenderedMarkdownView.h"

#include "BackgroundTask.h"
#include "NavigationPolicy.h"
#include "PageRenderer.h"
#include "PreviewPage.h"

#include <QMenu>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <cmath>
#include <memory>

namespace {

// The paper colours of the page, shown before the first page has loaded so it does not flash white.
QColor paperColor(bool nightMode)
{
    return nightMode ? QColor(0x22, 0x28, 0x21) : QColor(0xf5, 0xf1, 0xe4);
}

// How long a loaded page may take to be drawn at its scroll position before it is shown anyway.
constexpr int scrollWaitMilliseconds = 300;

} // namespace

RenderedMarkdownView::RenderedMarkdownView(QWidget *parent)
    : QWidget(parent)
    , m_coordinator(*this)
{
    // Both views stay shown, the one behind covered, so that the engine lays out and paints the
    // page loading there as it would on screen.
    m_stack = new QStackedLayout(this);
    m_stack->setStackingMode(QStackedLayout::StackAll);
    m_stack->setContentsMargins(0, 0, 0, 0);
    for (int index = 0; index < 2; ++index) {
        auto *view = new QWebEngineView(this);
        auto *page = new PreviewPage(view);
        page->setBackgroundColor(paperColor(false));
        view->setPage(page);
        view->setAcceptDrops(false);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, &RenderedMarkdownView::showContextMenu);
        connect(page, &PreviewPage::pageLoaded, this, [this, index](bool ok) { pageLoaded(index, ok); });
        connect(page, &QWebEnginePage::scrollPositionChanged, this,
            [this, index] { m_scrollReported[index] = true; });
        connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
            // Load the page again once; a page that keeps taking its renderer down stays blank.
            if (m_recovering)
                return;
            m_recovering = true;
            m_coordinator.invalidate();
            m_coordinator.update(m_preview);
        });
        m_views[index] = view;
        m_pages[index] = page;
        m_stack->addWidget(view);
    }
    m_stack->setCurrentWidget(m_views[m_front]);
}

RenderedMarkdownView::~RenderedMarkdownView() = default;

void RenderedMarkdownView::apply(const RenderedMarkdown &preview)
{
    if (preview.nightMode != m_preview.nightMode || !m_coordinator.input()) {
        for (PreviewPage *page : m_pages)
            page->setBackgroundColor(paperColor(preview.nightMode));
    }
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
    const int back = 1 - m_front;
    m_scrollReported[back] = false;
    m_pages[back]->showPage(html);
}

void RenderedMarkdownView::pageLoaded(int index, bool ok)
{
    if (!ok || index == m_front || m_shownGeneration != m_wantedGeneration)
        return;
    m_recovering = false;
    m_scripted = index;
    m_coordinator.loadFinished();
    // Scripts run in the order they were sent: this one answers with the scroll position that
    // the scripts before it left.
    const quint64 generation = m_shownGeneration;
    m_pages[index]->runJavaScript(QStringLiteral("window.scrollY"), QWebEngineScript::ApplicationWorld,
        [guard = QPointer<RenderedMarkdownView>(this), index, generation](const QVariant &scrollY) {
            if (guard && guard->m_shownGeneration == generation && guard->m_scripted == index)
                guard->bringToFrontWhenScrolled(index, scrollY.toDouble());
        });
}

void RenderedMarkdownView::bringToFrontWhenScrolled(int index, double scrollY)
{
    // The page has been drawn at its place once the view reports that place; until then it would
    // show its top for a moment. Until the new page reports a place, the one reported is the
    // previous page's.
    PreviewPage *page = m_pages[index];
    const auto arrived = [this, page, index, scrollY] {
        return std::abs(page->scrollPosition().y() - scrollY) < 1 && (m_scrollReported[index] || scrollY < 1);
    };
    if (arrived()) {
        bringToFront(index);
        return;
    }
    const quint64 generation = m_shownGeneration;
    const auto connection = std::make_shared<QMetaObject::Connection>();
    const auto finish = [this, index, generation, connection] {
        QObject::disconnect(*connection);
        if (m_shownGeneration == generation && m_scripted == index && m_front != index)
            bringToFront(index);
    };
    *connection = connect(page, &QWebEnginePage::scrollPositionChanged, this, [arrived, finish] {
        if (arrived())
            finish();
    });
    QTimer::singleShot(scrollWaitMilliseconds, this, finish);
}

void RenderedMarkdownView::bringToFront(int index)
{
    const bool hadFocus = m_views[m_front]->hasFocus() || m_views[m_front]->isAncestorOf(focusWidget());
    m_front = index;
    m_stack->setCurrentWidget(m_views[index]);
    if (hadFocus)
        m_views[index]->setFocus();
    Q_EMIT pageReady();
}

void RenderedMarkdownView::runScript(const QString &script)
{
    m_pages[m_scripted]->runScript(script);
}

void RenderedMarkdownView::showContextMenu(const QPoint &position)
{
    QWebEngineView *view = m_views[m_front];
    QWebEnginePage *page = m_pages[m_front];
    QMenu menu(this);
    if (const QWebEngineContextMenuRequest *request = view->lastContextMenuRequest();
        request && NavigationPolicy::opensExternally(request->linkUrl()))
        menu.addAction(page->action(QWebEnginePage::CopyLinkToClipboard));
    menu.addAction(page->action(QWebEnginePage::Copy));
    menu.addAction(page->action(QWebEnginePage::SelectAll));
    menu.exec(view->mapToGlobal(position));
}
