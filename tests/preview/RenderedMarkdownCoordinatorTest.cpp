/*
 * Tests RenderedMarkdownCoordinator against a RecordingSurface, which keeps every page load and
 * script it is asked for instead of running a browser. Each test passes RenderedMarkdown states to
 * update() and calls loadFinished() by hand, then checks which loads and scroll or anchor scripts
 * were requested. Together the tests fix these rules. Only a change in the preview input reloads.
 * Scroll and jump requests wait until the page has loaded. A jump is revealed once per token and
 * beats a waiting scroll. invalidate() makes the next update load again.
 */
#include "RenderedMarkdownCoordinator.h"

#include <gtest/gtest.h>

#include "PreviewScripts.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Records what the coordinator asks of the page.
class RecordingSurface : public PreviewSurface {
public:
    // Every input handed to loadPage, in order, so a test counts reloads by the size of this list.
    QList<RenderedMarkdown::PreviewInput> loads;
    QStringList scripts;

    void loadPage(const RenderedMarkdown::PreviewInput &input) override { loads.append(input); }
    void runScript(const QString &script) override { scripts.append(script); }
};

class RenderedMarkdownCoordinatorTest : public ::testing::Test {
protected:
    RecordingSurface surface;
    // The coordinator is built with a reference to surface; members are constructed in declaration
    // order, so surface must stay declared above it.
    RenderedMarkdownCoordinator coordinator {surface};
    RenderedMarkdown preview;

    // Every test starts from a small source with a heading and with no scroll fraction or jump
    // set.
    RenderedMarkdownCoordinatorTest() { preview.source = QStringLiteral("# Title\n\nText"); }

    // Puts the coordinator on a loaded page, then clears the scripts the load itself ran (such as
    // a scroll carried over from state), so later checks see only scripts caused by the test's own
    // updates.
    void loadedWith(const RenderedMarkdown &state)
    {
        coordinator.update(state);
        coordinator.loadFinished();
        surface.scripts.clear();
    }
};

TEST_F(RenderedMarkdownCoordinatorTest, loadsTheFirstPageAndOnlyAgainWhenTheInputChanges)
{
    // Nothing has been shown yet, so the first update always loads.
    coordinator.update(preview);
    ASSERT_EQ(surface.loads.size(), 1);
    EXPECT_EQ(surface.loads.first(), preview.input());
    coordinator.loadFinished();

    // The scroll and jump fields differ from the loaded state while the input stays the same, so
    // neither causes a load.
    RenderedMarkdown scrolled = preview;
    scrolled.scrollFraction = 0.4;
    coordinator.update(scrolled);
    scrolled.jumpSlug = QStringLiteral("title");
    scrolled.jumpToken = 1;
    coordinator.update(scrolled);
    EXPECT_EQ(surface.loads.size(), 1) << "scrolling and jumping never reload";

    const QTemporaryDir folder;
    // Copies the last state, applies one edit, updates and finishes the load, and returns how many
    // loads that edit caused; scrolled becomes the new baseline, so each edit is compared with the
    // one before.
    const auto change = [&](auto edit) {
        RenderedMarkdown next = scrolled;
        edit(next);
        const qsizetype before = surface.loads.size();
        coordinator.update(next);
        coordinator.loadFinished();
        scrolled = next;
        return surface.loads.size() - before;
    };
    EXPECT_EQ(change([](RenderedMarkdown &p) { p.source += QLatin1Char('!'); }), 1);
    EXPECT_EQ(change([](RenderedMarkdown &p) { p.nightMode = true; }), 1);
    EXPECT_EQ(
        change([](RenderedMarkdown &p) { p.documentUrl = QUrl::fromLocalFile(QStringLiteral("/tmp/a.md")); }),
        1);
    EXPECT_EQ(change([&](RenderedMarkdown &p) {
        p.imageAccess = ScopedImageAccess(QUrl::fromLocalFile(folder.path()));
    }),
        1);
    EXPECT_EQ(change([&](RenderedMarkdown &p) {
        p.imageAccess = ScopedImageAccess(QUrl::fromLocalFile(folder.path()));
    }),
        1)
        << "a new permission for the same folder still reloads";
    // Changing the fraction, or clearing it, leaves the input alone and must load nothing.
    EXPECT_EQ(change([](RenderedMarkdown &p) { p.scrollFraction = 0.9; }), 0);
    EXPECT_EQ(change([](RenderedMarkdown &p) { p.scrollFraction.reset(); }), 0);
}

TEST_F(RenderedMarkdownCoordinatorTest, followsTheScrollFractionOnlyWhenItChanges)
{
    loadedWith(preview);
    preview.scrollFraction = 0.25;
    // The same fraction twice gives one script, because the coordinator compares it with the last
    // fraction it applied.
    coordinator.update(preview);
    coordinator.update(preview);
    EXPECT_EQ(surface.scripts, QStringList {PreviewScripts::scroll(0.25)});

    preview.scrollFraction.reset();
    coordinator.update(preview);
    EXPECT_EQ(surface.scripts.size(), 1) << "an absent fraction leaves the page where it is";

    preview.scrollFraction = 0.25;
    coordinator.update(preview);
    EXPECT_EQ(surface.scripts.size(), 1) << "the last applied fraction is still 0.25";
    // The fraction is clamped before the script is built: 1.5 becomes 1.0.
    preview.scrollFraction = 1.5;
    coordinator.update(preview);
    EXPECT_EQ(surface.scripts.last(), PreviewScripts::scroll(1.0));
}

TEST_F(RenderedMarkdownCoordinatorTest, holdsScrollRequestsUntilThePageHasLoaded)
{
    // Before loadFinished a later request replaces the earlier one: of 0.2 then 0.6, only 0.6 is
    // kept.
    preview.scrollFraction = 0.2;
    coordinator.update(preview);
    preview.scrollFraction = 0.6;
    coordinator.update(preview);
    EXPECT_TRUE(surface.scripts.isEmpty()) << "nothing runs in a page that is still loading";
    EXPECT_EQ(coordinator.pendingScrollFraction(), 0.6);

    coordinator.loadFinished();
    EXPECT_EQ(surface.scripts, QStringList {PreviewScripts::scroll(0.6)});
    EXPECT_EQ(coordinator.lastAppliedScrollFraction(), 0.6);
}

TEST_F(RenderedMarkdownCoordinatorTest, aReloadCarriesTheScrollFractionToTheNewPage)
{
    // loadedWith applies 0.5 on the first load. After the source changes, the new page is scrolled
    // to 0.5 again, even though the fraction never changed between updates.
    preview.scrollFraction = 0.5;
    loadedWith(preview);
    preview.source = QStringLiteral("changed");
    coordinator.update(preview);
    EXPECT_TRUE(surface.scripts.isEmpty());
    coordinator.loadFinished();
    EXPECT_EQ(surface.scripts, QStringList {PreviewScripts::scroll(0.5)});
}

TEST_F(RenderedMarkdownCoordinatorTest, aJumpWaitingForTheLoadWinsOverTheScroll)
{
    // Both a scroll and a jump wait for the same load; on loadFinished only the anchor script runs
    // and the scroll is dropped.
    preview.scrollFraction = 0.7;
    preview.jumpSlug = QStringLiteral("usage");
    preview.jumpToken = 1;
    coordinator.update(preview);
    EXPECT_TRUE(surface.scripts.isEmpty());
    EXPECT_EQ(coordinator.pendingJumpSlug(), QStringLiteral("usage"));

    coordinator.loadFinished();
    EXPECT_EQ(surface.scripts, QStringList {PreviewScripts::anchor(QStringLiteral("usage"))});
    EXPECT_FALSE(coordinator.pendingJumpSlug());
}

TEST_F(RenderedMarkdownCoordinatorTest, revealsAHeadingOncePerToken)
{
    loadedWith(preview);
    preview.jumpSlug = QStringLiteral("intro");
    preview.jumpToken = 1;
    // A repeated update with the same token must not reveal the heading a second time.
    coordinator.update(preview);
    coordinator.update(preview);
    preview.scrollFraction = 0.3;
    coordinator.update(preview);
    EXPECT_EQ(surface.scripts,
        (QStringList {PreviewScripts::anchor(QStringLiteral("intro")), PreviewScripts::scroll(0.3)}))
        << "a later scroll does not pull the page back to the heading";

    surface.scripts.clear();
    // The slug is unchanged; only the new token marks this as a new request.
    preview.jumpToken = 2;
    coordinator.update(preview);
    EXPECT_EQ(surface.scripts, QStringList {PreviewScripts::anchor(QStringLiteral("intro"))})
        << "the same heading requested again is revealed again";
}

TEST_F(RenderedMarkdownCoordinatorTest, aJumpWithoutSlugCancelsTheWaitingOne)
{
    preview.jumpSlug = QStringLiteral("intro");
    preview.jumpToken = 1;
    preview.scrollFraction = 0.4;
    coordinator.update(preview);
    // A new token without a slug clears the waiting jump, so the held scroll of 0.4 is what runs
    // on load.
    preview.jumpSlug.reset();
    preview.jumpToken = 2;
    coordinator.update(preview);
    coordinator.loadFinished();
    EXPECT_EQ(surface.scripts, QStringList {PreviewScripts::scroll(0.4)});
}

TEST_F(RenderedMarkdownCoordinatorTest, aJumpArrivingWithNewContentWaitsForThatContent)
{
    loadedWith(preview);
    preview.source = QStringLiteral("# Intro\n");
    preview.jumpSlug = QStringLiteral("intro");
    preview.jumpToken = 1;
    // The source and the jump change together: a reload is issued and the jump waits for the page
    // that has the heading.
    coordinator.update(preview);
    EXPECT_TRUE(surface.scripts.isEmpty()) << "the old page has no such heading yet";
    coordinator.loadFinished();
    EXPECT_EQ(surface.scripts, QStringList {PreviewScripts::anchor(QStringLiteral("intro"))});
}

TEST_F(RenderedMarkdownCoordinatorTest, loadsAgainAfterBeingInvalidated)
{
    loadedWith(preview);
    // After invalidate the same state loads again: one load from loadedWith plus this one makes 2.
    coordinator.invalidate();
    EXPECT_FALSE(coordinator.isLoaded());
    coordinator.update(preview);
    EXPECT_EQ(surface.loads.size(), 2);
}

} // namespace
