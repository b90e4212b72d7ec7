/*
 * Makes thumbnails in two stages: leadingPart trims the Markdown before it is rendered, and render
 * lays the HTML out in a hidden web view sized to the sheet times a zoom. It waits in an event
 * loop until the page loads, fails or times out, and then grabs frames until two in a row match.
 * The same clock covers both waits, so `timeoutMs` bounds the whole call.
 */
#include "PageThumbnail.h"

#include "PreviewPage.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>

namespace {

// A nested event loop lets the view keep painting during the pause, which a sleep would block.
void waitFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

QString PageThumbnail::leadingPart(const QString &source)
{
    if (source.size() <= sourceLimit)
        return source;
    const qsizetype paragraph = source.lastIndexOf(QLatin1String("\n\n"), sourceLimit);
    // A paragraph break counts only in the second half of the limit; with 32768, a break at 10000
    // is skipped and the last line feed before 32768 is used, or exactly `sourceLimit` characters
    // when there is none.
    if (paragraph > sourceLimit / 2)
        return source.left(paragraph + 1);
    const qsizetype line = source.lastIndexOf(QLatin1Char('\n'), sourceLimit);
    return source.left(line > 0 ? line + 1 : sourceLimit);
}

QImage PageThumbnail::render(const QByteArray &html, int size, int timeoutMs)
{
    if (size <= 0)
        return {};
    // Large thumbnails are drawn at a larger zoom rather than scaled up from the sheet.
    const double zoom = std::max(1.0, double(size) / std::max(sheet.width(), sheet.height()));
    QWebEngineView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    auto *page = new PreviewPage(&view);
    page->setZoomFactor(zoom);
    page->setBackgroundColor(Qt::white);
    view.setPage(page);
    view.resize(int(std::lround(sheet.width() * zoom)), int(std::lround(sheet.height() * zoom)));
    view.show();

    QElapsedTimer clock;
    clock.start();
    bool loaded = false;
    bool failed = false;
    QEventLoop loop;
    QObject::connect(page, &PreviewPage::pageLoaded, &loop, [&](bool ok) {
        loaded = ok;
        failed = !ok;
        loop.quit();
    });
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &loop, [&] {
        failed = true;
        loop.quit();
    });
    // The timer only quits the loop, so `loaded` stays false and the call returns a null image.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    page->showPage(html);
    loop.exec();
    if (!loaded || failed)
        return {};

    // The first frames after loading may still be the bare white view; take the picture once the
    // page's paper shows and two frames agree.
    QImage picture;
    bool settled = false;
    while (!settled && clock.elapsed() < timeoutMs) {
        waitFor(100);
        const QImage next = view.grab().toImage();
        // The view's background is white, so a white pixel near the corner means the page's paper
        // has not been painted yet.
        settled = !next.isNull() && next == picture && next.pixelColor(1, 1) != QColor(Qt::white);
        picture = next;
    }
    if (!settled)
        return {};
    return picture.scaled(QSize(size, size), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
