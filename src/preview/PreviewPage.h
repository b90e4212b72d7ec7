#pragma once

#include <QByteArray>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

class PreviewPages;

/// A web page that shows one of our HTML pages and nothing else: its own scripts are off (ours
/// still run, in a world of their own), every navigation but the load we start is cancelled,
/// and a clicked web or mail link opens with the desktop's default handler instead. Used by the
/// preview pane and by the offscreen pages behind PDF export, printing and thumbnails.
class PreviewPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit PreviewPage(QObject *parent = nullptr);
    ~PreviewPage() override;

    /// Serves `html` (UTF-8) and starts loading it, replacing the page shown or loading.
    void showPage(const QByteArray &html);
    /// The address of the page last passed to `showPage`.
    QUrl ownUrl() const { return m_ownUrl; }

    /// Runs one of our scripts; page scripts being off does not stop it.
    void runScript(const QString &script);

Q_SIGNALS:
    /// The page last passed to `showPage` has finished loading, or failed to.
    void pageLoaded(bool ok);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
        const QString &source) override;

private:
    QPointer<PreviewPages> m_pages;
    QUrl m_ownUrl;
};
