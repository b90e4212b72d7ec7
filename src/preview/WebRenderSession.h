#pragma once

#include "ExportError.h"

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class PreviewPage;
class QPrinter;
class QWebEngineView;

/// One page rendered offscreen for a PDF or a print job: a hidden web view the size of an A4
/// sheet (794 × 1123 pixels) with page scripts off, which reports once when the page has loaded
/// or failed to. The exporter keeps the session until its PDF is written or its print job ends.
class WebRenderSession : public QObject {
    Q_OBJECT
public:
    /// Called exactly once; `error` is set when the page failed to load.
    using ReadyHandler = std::function<void(WebRenderSession &session, std::optional<ExportError> error)>;

    WebRenderSession(QByteArray html, ReadyHandler onReady, QObject *parent = nullptr);
    ~WebRenderSession() override;

    /// Starts loading the page.
    void start();

    const QByteArray &html() const { return m_html; }
    QWebEngineView *webView() const { return m_webView; }
    PreviewPage *page() const { return m_page; }
    bool completed() const { return m_completed; }

    /// Prints the loaded page on `printer`, which the session keeps until `printed`. The engine
    /// paints the pages on a thread of its own, so a session must not go while it prints.
    void print(std::shared_ptr<QPrinter> printer);
    bool isPrinting() const { return m_printing; }

Q_SIGNALS:
    void printed(bool ok);

private:
    void finish(std::optional<ExportError> error);

    QByteArray m_html;
    ReadyHandler m_onReady;
    QWebEngineView *m_webView = nullptr;
    PreviewPage *m_page = nullptr;
    bool m_completed = false;
    bool m_printing = false;
    std::shared_ptr<QPrinter> m_printer;
};
