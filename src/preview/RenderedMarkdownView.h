#pragma once

#include "PreviewSurface.h"
#include "RenderedMarkdown.h"
#include "RenderedMarkdownCoordinator.h"

#include <QWidget>

class PreviewPage;
class QStackedLayout;
class QWebEngineView;

/// The live preview pane of a document window: the rendered page in a web view that follows the
/// editor's scroll position and jumps to headings on request. The window creates it only when it
/// first shows a preview, so the web engine starts only then.
///
/// Pages are rendered off the main thread, so a long document never freezes the window; while one
/// renders, newer descriptions wait and only the latest is loaded. A new page loads in a second web
/// view behind the one on screen and takes its place once it has loaded and been scrolled, so the
/// page on screen never shows the top of a page still loading.
class RenderedMarkdownView : public QWidget, private PreviewSurface {
    Q_OBJECT
public:
    explicit RenderedMarkdownView(QWidget *parent = nullptr);
    ~RenderedMarkdownView() override;

    /// Shows `preview`: reloads the page when its content changed, otherwise only scrolls or
    /// jumps. Call it whenever any field changes; unchanged calls cost nothing.
    void apply(const RenderedMarkdown &preview);
    const RenderedMarkdown &preview() const { return m_preview; }

    /// The web view on screen.
    QWebEngineView *webView() const { return m_views[m_front]; }
    const RenderedMarkdownCoordinator &coordinator() const { return m_coordinator; }

Q_SIGNALS:
    /// The page for the current description has loaded and its scroll or jump was applied.
    void pageReady();

private:
    void loadPage(const RenderedMarkdown::PreviewInput &input) override;
    void runScript(const QString &script) override;
    void startRender();
    void rendered(quint64 generation, const QByteArray &html);
    void pageLoaded(int index, bool ok);
    void bringToFrontWhenScrolled(int index, double scrollY);
    void bringToFront(int index);
    void showContextMenu(const QPoint &position);

    RenderedMarkdown m_preview;
    RenderedMarkdownCoordinator m_coordinator;
    QStackedLayout *m_stack = nullptr;
    QWebEngineView *m_views[2] = {};
    PreviewPage *m_pages[2] = {};
    int m_front = 0; // the view on screen
    int m_scripted = 0; // the page our scripts go to: the last one loaded
    bool m_scrollReported[2] = {}; // whether the page reported a scroll position since its load began
    quint64 m_wantedGeneration = 0; // the input the coordinator last asked for
    quint64 m_renderingGeneration = 0; // 0 when no render runs
    quint64 m_shownGeneration = 0; // the page handed to the web view
    bool m_recovering = false;
};
