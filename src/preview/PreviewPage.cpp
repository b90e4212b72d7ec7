/*
 * A web page tied to the shared off-the-record profile that shows only HTML it published itself.
 * The constructor switches off the page's own features, injects the link guard, and turns loading
 * changes for its own address into pageLoaded. showPage publishes bytes to the shared page store,
 * withdraws the previous address and loads the new one; the destructor withdraws the last.
 * Navigation requests go to NavigationPolicy, which allows them, cancels them or hands them to the
 * desktop.
 */
#include "PreviewPage.h"

#include "NavigationPolicy.h"
#include "PreviewEngine.h"
#include "PreviewPages.h"
#include "PreviewScripts.h"

#include <QDesktopServices>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

PreviewPage::PreviewPage(QObject *parent)
    : QWebEnginePage(PreviewEngine::profile(), parent)
    , m_pages(PreviewEngine::pages())
{
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);

    QWebEngineScript guard;
    guard.setName(QStringLiteral("wendle-link-guard"));
    guard.setWorldId(QWebEngineScript::ApplicationWorld);
    // Injected at document creation in every frame, so the guard's click listener is in place
    // before any of the page's links exist.
    guard.setInjectionPoint(QWebEngineScript::DocumentCreation);
    guard.setRunsOnSubFrames(true);
    guard.setSourceCode(PreviewScripts::linkGuard());
    scripts().insert(guard);

    connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        // A cancelled link click also ends in a failed load; only our own page counts.
        if (m_ownUrl.isEmpty() || info.url().adjusted(QUrl::RemoveFragment) != m_ownUrl)
            return;
        // Other statuses, such as a load starting, emit nothing. A load of an address that a later
        // showPage replaced is filtered out above, because each showPage gets a new address; a
        // fragment on our own address still counts.
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            Q_EMIT pageLoaded(true);
        else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            Q_EMIT pageLoaded(false);
    });
}

PreviewPage::~PreviewPage()
{
    if (m_pages && !m_ownUrl.isEmpty())
        m_pages->withdraw(m_ownUrl);
}

void PreviewPage::showPage(const QByteArray &html)
{
    if (!m_pages)
        return;
    // Withdrawn first, so each page keeps at most one published page; the old address fails every
    // later request.
    if (!m_ownUrl.isEmpty())
        m_pages->withdraw(m_ownUrl);
    m_ownUrl = m_pages->publish(html);
    load(m_ownUrl);
}

void PreviewPage::runScript(const QString &script)
{
    runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

bool PreviewPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool)
{
    switch (NavigationPolicy::decide(url, type == NavigationTypeLinkClicked, m_ownUrl)) {
    case NavigationPolicy::Decision::allow:
        return true;
    case NavigationPolicy::Decision::openExternally:
        // The desktop opens the address, and the page itself stays where it is.
        QDesktopServices::openUrl(url);
        return false;
    case NavigationPolicy::Decision::cancel:
        return false;
    }
    return false;
}

QWebEnginePage *PreviewPage::createWindow(WebWindowType)
{
    return nullptr;
}

void PreviewPage::javaScriptConsoleMessage(
    JavaScriptConsoleMessageLevel, const QString &, int, const QString &)
{
    // The content-security policy reports every blocked remote picture here; they are expected.
}
