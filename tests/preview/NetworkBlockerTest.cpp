#include <gtest/gtest.h>

#include "PreviewPage.h"
#include "WebTestSupport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QWebEngineProfile>

namespace {

// A page without a content-security policy that asks a local server for a picture, a style sheet
// and a frame.
QByteArray pageAskingFor(quint16 port)
{
    const QByteArray origin = "http://127.0.0.1:" + QByteArray::number(port);
    return "<!doctype html><html><head><link rel=\"stylesheet\" href=\"" + origin
        + "/style.css\"></head><body><p>Hello</p><img src=\"" + origin + "/picture.png\"><iframe src=\""
        + origin + "/frame.html\"></iframe></body></html>";
}

TEST(NetworkBlocker, keepsOurPagesFromReachingTheNetwork)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QSignalSpy connections(&server, &QTcpServer::newConnection);

    PreviewPage page;
    QSignalSpy loaded(&page, &PreviewPage::pageLoaded);
    page.showPage(pageAskingFor(server.serverPort()));
    ASSERT_TRUE(loaded.wait(15000));
    EXPECT_TRUE(loaded.first().first().toBool());
    EXPECT_FALSE(connections.wait(1000)) << "a request left the page";

    // The same page in a profile without the blocker does reach the server, so the check above
    // would have seen a request.
    QWebEngineProfile open;
    QWebEnginePage control(&open);
    control.setHtml(QString::fromUtf8(pageAskingFor(server.serverPort())),
        QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())));
    EXPECT_TRUE(connections.wait(10000));
}

} // namespace
