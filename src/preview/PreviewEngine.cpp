#include "PreviewEngine.h"

#include "NetworkBlocker.h"
#include "PreviewPages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

#include <unistd.h>

namespace {

struct Engine {
    QWebEngineProfile *profile = nullptr;
    PreviewPages *pages = nullptr;
};

Engine &engine()
{
    static Engine instance;
    return instance;
}

void create()
{
    Engine &e = engine();
    // Without a display server there is no GPU surface to draw pages on; the software scene
    // graph still draws them, for grabs and thumbnails.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")
        && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");

    e.profile = new QWebEngineProfile(QCoreApplication::instance());
    e.profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    e.profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    e.profile->setSpellCheckEnabled(false);
    e.pages = new PreviewPages(e.profile);
    e.profile->installUrlSchemeHandler(PreviewEngine::pageScheme, e.pages);
    e.profile->setUrlRequestInterceptor(new NetworkBlocker(e.profile));
    QObject::connect(e.profile, &QObject::destroyed, [] { engine() = {}; });
}

} // namespace

void PreviewEngine::prepare()
{
    // The engine's sandbox refuses to run as root; it stays on for everyone else.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    if (!QWebEngineUrlScheme::schemeByName(pageScheme).name().isEmpty())
        return;
    QWebEngineUrlScheme scheme(pageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so the page counts as a secure context; local, so no web page could ever link to it.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QWebEngineProfile *PreviewEngine::profile()
{
    if (!engine().profile)
        create();
    return engine().profile;
}

PreviewPages *PreviewEngine::pages()
{
    if (!engine().pages)
        create();
    return engine().pages;
}
