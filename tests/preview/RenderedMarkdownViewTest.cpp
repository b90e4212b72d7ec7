/*
 * Drives a real RenderedMarkdownView in a shown widget and inspects the rendered page with
 * JavaScript evaluated in the web engine. SetUp attaches a QSignalSpy to pageLoaded on every
 * PreviewPage child, so loads() counts loads across all of the view's pages, and applyAndWait
 * blocks until pageReady. The tests check that the scroll fraction is followed and clamped without
 * reloading and that the shown page holds its place while an edited one loads. They also cover the
 * reload for night mode, that only the latest of quick changes loads and that a jump beats a
 * scroll. Finally they check task item layout and that link clicks never navigate, with web links
 * going to QDesktopServices instead.
 */
#include "RenderedMarkdownView.h"

#include <gtest/gtest.h>

#include "PreviewPage.h"
#include "WebTestSupport.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QWebEngineView>

#include <cmath>

namespace {

using webtest::evaluate;
using webtest::settledScrollY;

// A heading with four links of different kinds (web, in-page anchor, about:blank, relative file),
// then 200 paragraphs so the page scrolls far beyond its height. Next comes a heading with the
// slug far-away, followed by 40 more paragraphs so that heading can reach the top of the viewport.
QString longDocument()
{
    QString source = QStringLiteral("# Top\n\n[web](https://example.org/page) [anchor](#far-away) "
                                    "[blank](about:blank) [relative](notes.md)\n\n");
    for (int i = 0; i < 200; ++i)
        source += QStringLiteral("Paragraph %1 of a long document.\n\n").arg(i);
    source += QStringLiteral("## Far Away\n\n");
    for (int i = 0; i < 40; ++i)
        source += QStringLiteral("Closing paragraph %1.\n\n").arg(i);
    return source;
}

// Receives what the preview hands to the desktop instead of navigating.
class DesktopLinks : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public Q_SLOTS:
    // Registered by name through setUrlHandler, so it has to stay a slot called open.
    void open(const QUrl &url) { opened.append(url); }
};

class RenderedMarkdownViewTest : public ::testing::Test {
protected:
    RenderedMarkdownView view;
    RenderedMarkdown preview;
    // QSignalSpy is a QObject and cannot be copied, so each spy is held by pointer.
    std::vector<std::unique_ptr<QSignalSpy>> pageLoads;

    void SetUp() override
    {
        // A fixed size keeps the scroll heights the same from run to run; the view is shown so the
        // page is laid out in a visible widget.
        view.resize(700, 500);
        view.show();
        // Spies are attached only here, so a PreviewPage the view creates after SetUp would not be
        // counted by loads().
        for (PreviewPage *each : view.findChildren<PreviewPage *>())
            pageLoads.push_back(std::make_unique<QSignalSpy>(each, &PreviewPage::pageLoaded));
        preview.source = longDocument();
    }

    void applyAndWait(const RenderedMarkdown &state)
    {
        // The spy exists before apply, so a pageReady emitted during apply is not missed.
        QSignalSpy ready(&view, &RenderedMarkdownView::pageReady);
        view.apply(state);
        // An ASSERT in a void helper only leaves the helper, not the calling test.
        ASSERT_TRUE(ready.wait(15000)) << "the page did not load";
    }

    // Read afresh on every call, because the view holds more than one PreviewPage and the one on
    // screen can change between loads.
    QWebEnginePage *page() const { return view.webView()->page(); }
    // Pages loaded by any of the view's web pages.
    qsizetype loads() const
    {
        qsizetype count = 0;
        for (const auto &spy : pageLoads)
            count += spy->size();
        return count;
    }
    double maxScrollY() const
    {
        // The largest scrollY: document height less viewport height. A scroll fraction of 1 maps
        // to this value.
        return evaluate(page(), QStringLiteral("document.documentElement.scrollHeight - window.innerHeight"))
            .toDouble();
    }
    QPoint centreOf(const QString &selector) const
    {
        // Centre of the first matching element in viewport coordinates. If no element matches, the
        // script fails, the list comes back empty and the point is (0, 0).
        const QVariantList rect = evaluate(page(),
            QStringLiteral("(function(){ var r = document.querySelector('%1').getBoundingClientRect();"
                           " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                .arg(selector))
                                      .toList();
        return QPoint(int(rect.value(0).toDouble()), int(rect.value(1).toDouble()));
    }
};

TEST_F(RenderedMarkdownViewTest, followsTheScrollFractionWithoutReloading)
{
    preview.scrollFraction = 0.5;
    applyAndWait(preview);
    const double maxY = maxScrollY();
    ASSERT_GT(maxY, 1000);
    // Fraction 0.5 of the largest scroll position, within a pixel.
    EXPECT_NEAR(settledScrollY(page()), maxY * 0.5, 1.0);

    // 1.5 clamps to the end and -0.2 to the top, and neither reload happens: loads() stays at 1.
    preview.scrollFraction = 1.5;
    view.apply(preview);
    EXPECT_NEAR(settledScrollY(page()), maxY, 1.0) << "beyond the end is the end";
    preview.scrollFraction = -0.2;
    view.apply(preview);
    EXPECT_EQ(settledScrollY(page()), 0.0) << "before the top is the top";
    EXPECT_EQ(loads(), 1);
}

TEST_F(RenderedMarkdownViewTest, theShownPageKeepsItsPlaceWhileTheNextOneLoads)
{
    preview.scrollFraction = 0.5;
    applyAndWait(preview);
    const double maxY = maxScrollY();
    ASSERT_GT(maxY, 1000);
    ASSERT_NEAR(settledScrollY(page()), maxY * 0.5, 1.0);

    // Where the page on screen scrolls to until the edited one is ready.
    double lowest = maxY;
    std::vector<QMetaObject::Connection> watching;
    // Every page is watched, but a position is only recorded while that page is the one on screen;
    // the page loading the edit may scroll from the top unseen.
    for (PreviewPage *each : view.findChildren<PreviewPage *>()) {
        watching.push_back(
            QObject::connect(each, &QWebEnginePage::scrollPositionChanged, [&, each](QPointF at) {
                if (each == page())
                    lowest = std::min(lowest, at.y());
            }));
    }
    // Everything from the first line feed on, so each edit only renames the heading and the
    // document keeps the height that maxY was measured on.
    const QString rest = preview.source.mid(preview.source.indexOf(QLatin1Char('\n')));
    for (int edit = 1; edit <= 3; ++edit) {
        preview.source = QStringLiteral("# Top, edit %1").arg(edit) + rest;
        applyAndWait(preview);
        EXPECT_TRUE(view.webView()->isVisible());
        EXPECT_EQ(evaluate(page(), QStringLiteral("document.querySelector('h1').textContent")).toString(),
            QStringLiteral("Top, edit %1").arg(edit));
        EXPECT_NEAR(page()->scrollPosition().y(), maxY * 0.5, 1.0) << "the edited page is shown in place";
    }
    for (const auto &connection : watching)
        QObject::disconnect(connection);
    // lowest starts at maxY and only goes down, so it holds the highest point the shown page
    // reached.
    EXPECT_GE(lowest, maxY * 0.5 - 1) << "the page on screen never went back to the top";
}

TEST_F(RenderedMarkdownViewTest, reloadsForNightModeWithTheDarkPage)
{
    applyAndWait(preview);
    preview.nightMode = true;
    // Night mode changes the input, so this is a second load.
    applyAndWait(preview);
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(evaluate(page(), QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString(),
        QStringLiteral("rgb(34, 40, 33)"));
}

TEST_F(RenderedMarkdownViewTest, showsOnlyTheLatestOfQuickChanges)
{
    QSignalSpy ready(&view, &RenderedMarkdownView::pageReady);
    // Three applies without waiting; only the last should be loaded and reported ready.
    for (const char *text : {"First draft", "Second draft", "Third draft"}) {
        preview.source = QString::fromLatin1(text);
        view.apply(preview);
    }
    ASSERT_TRUE(ready.wait(15000));
    EXPECT_EQ(evaluate(page(), QStringLiteral("document.body.innerText")).toString().trimmed(),
        QStringLiteral("Third draft"));
    // Gives a late load of an earlier draft time to appear in the counts.
    QTest::qWait(300);
    EXPECT_EQ(loads(), 1) << "the drafts in between were never loaded";
    EXPECT_EQ(ready.size(), 1);
}

TEST_F(RenderedMarkdownViewTest, aJumpDuringTheLoadWinsOverTheScrollFraction)
{
    // The fraction 0 and the jump arrive in the same first state; the jump wins if the heading's
    // top sits at the viewport's top.
    preview.scrollFraction = 0.0;
    preview.jumpSlug = QStringLiteral("far-away");
    preview.jumpToken = 1;
    applyAndWait(preview);
    // Waits for smooth scrolling to stop before measuring the heading.
    settledScrollY(page());
    EXPECT_NEAR(
        evaluate(page(), QStringLiteral("document.getElementById('far-away').getBoundingClientRect().top"))
            .toDouble(),
        0.0, 1.0);
}

TEST_F(RenderedMarkdownViewTest, taskItemsShowTheirBoxOnTheirFirstLineWithoutABullet)
{
    // Two tight task items, then loose ones, the second with a continuation paragraph, separated
    // by rules, and a plain item last: five li elements in all.
    preview.source
        = QStringLiteral("- [ ] tight open\n- [x] tight done\n\n---\n\n"
                         "- [ ] loose open\n\n- [x] loose done\n\n  More.\n\n---\n\n- plain item\n");
    applyAndWait(preview);
    // For each list item: its marker style, and how far its box sits from its first line of text.
    const QVariantList items = evaluate(page(),
        QStringLiteral("Array.from(document.querySelectorAll('li')).map(function (li) {\n"
                       "    var box = li.querySelector('input');\n"
                       "    var walker = document.createTreeWalker(li, NodeFilter.SHOW_TEXT, {\n"
                       "        acceptNode: function (n) { return n.data.trim() ? 1 : 3; } });\n"
                       "    var range = document.createRange();\n"
                       "    range.selectNodeContents(walker.nextNode());\n"
                       "    var line = range.getClientRects()[0];\n"
                       "    var offset = box ? Math.abs((box.getBoundingClientRect().top + "
                       "box.getBoundingClientRect().bottom) / 2\n"
                       "        - (line.top + line.bottom) / 2) : -1;\n"
                       "    return [getComputedStyle(li).listStyleType, offset, line.height,\n"
                       "        box ? box.getBoundingClientRect().right <= line.left : true];\n"
                       "})"))
                                   .toList();
    ASSERT_EQ(items.size(), 5);
    // The first four items are task items; an offset below half the line's height puts the box on
    // the first line.
    for (int i = 0; i < 4; ++i) {
        const QVariantList item = items.at(i).toList();
        EXPECT_EQ(item.at(0).toString(), QStringLiteral("none")) << "task " << i << " has no bullet";
        EXPECT_LT(item.at(1).toDouble(), item.at(2).toDouble() / 2) << "task " << i << " box beside its text";
        EXPECT_TRUE(item.at(3).toBool()) << "task " << i << " box before its text";
    }
    EXPECT_EQ(items.at(4).toList().at(0).toString(), QStringLiteral("disc")) << "other items keep theirs";
}

TEST_F(RenderedMarkdownViewTest, linksNeverMoveThePageAndWebLinksGoToTheDesktop)
{
    DesktopLinks desktop;
    // Sends https URLs opened through QDesktopServices to the test instead of a browser; the
    // handler is removed again before the checks.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &desktop, "open");
    applyAndWait(preview);
    const QUrl shown = page()->url();
    // Mouse clicks go to the focus proxy, the widget that takes input for the web view.
    QWidget *input = view.webView()->focusProxy();
    ASSERT_TRUE(input);

    // In-page anchor, about:blank, relative file and web link. After each one the URL and the
    // scroll stay unchanged, and only the web link reaches the handler.
    for (const char *selector : {"a[href=\"#far-away\"]", "a[href=\"about:blank\"]", "a[href=\"notes.md\"]",
             "a[href=\"https://example.org/page\"]"}) {
        QTest::mouseClick(input, Qt::LeftButton, {}, centreOf(QString::fromLatin1(selector)));
        // Gives any navigation or smooth scroll time to start before the checks.
        QTest::qWait(300);
        EXPECT_EQ(page()->url(), shown) << selector;
        EXPECT_EQ(settledScrollY(page()), 0.0) << selector;
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(desktop.opened, QList<QUrl> {QUrl(QStringLiteral("https://example.org/page"))});
    EXPECT_EQ(loads(), 1);
}

} // namespace

#include "RenderedMarkdownViewTest.moc"
