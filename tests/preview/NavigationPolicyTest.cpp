/*
 * Checks NavigationPolicy::decide against a table of navigations, and NetworkBlocker::allows
 * against a short list of addresses. Each NavigationCase goes through one parameterised test,
 * which passes its URL, whether a link was clicked, and the fixed ownPage, then compares the
 * Decision. In the table, only clicked links with http, https or mailto schemes open externally.
 * Only a non-link load of exactly ownPage is allowed. Everything else is cancelled, including
 * fragments and sibling pages under the same scheme.
 */
#include "NavigationPolicy.h"

#include <gtest/gtest.h>

#include "NetworkBlocker.h"

namespace {

using Decision = NavigationPolicy::Decision;

// The page every case treats as already shown. Cases compare against it exactly, so page/8 and
// page/7#fn-1 are both treated as different pages.
const QUrl ownPage(QStringLiteral("wendle-page://page/7"));

// One row of the table: a readable name for failure output, the address as UTF-8, whether the
// navigation came from a clicked link, and the Decision expected.
struct NavigationCase {
    const char *name;
    const char *url;
    bool isLinkActivation;
    Decision expected;
};

// gtest finds this overload by argument-dependent lookup in the same namespace, so failures print
// the case name instead of the struct's raw bytes.
void PrintTo(const NavigationCase &c, std::ostream *out)
{
    *out << c.name;
}

class NavigationPolicyTest : public ::testing::TestWithParam<NavigationCase> { };

TEST_P(NavigationPolicyTest, decides)
{
    const NavigationCase &c = GetParam();
    // The empty string in the last case becomes an empty QUrl here, which is how the "without
    // address" navigation is expressed.
    EXPECT_EQ(
        NavigationPolicy::decide(QUrl(QString::fromUtf8(c.url)), c.isLinkActivation, ownPage), c.expected);
}

INSTANTIATE_TEST_SUITE_P(NavigationPolicy, NavigationPolicyTest,
    ::testing::Values(NavigationCase {"loads our own page", "wendle-page://page/7", false, Decision::allow},
        NavigationCase {
            "a web link goes to the desktop", "https://example.org/a", true, Decision::openExternally},
        NavigationCase {
            "a plain web link goes to the desktop", "http://example.org", true, Decision::openExternally},
        NavigationCase {
            "a mail link goes to the desktop", "mailto:someone@example.org", true, Decision::openExternally},
        NavigationCase {
            "schemes are compared without case", "HTTPS://example.org", true, Decision::openExternally},
        NavigationCase {"a link to a blank page does nothing", "about:blank", true, Decision::cancel},
        NavigationCase {
            "a link to our own page does nothing", "wendle-page://page/7", true, Decision::cancel},
        NavigationCase {"a footnote link does nothing", "wendle-page://page/7#fn-1", true, Decision::cancel},
        NavigationCase {
            "a relative link does nothing", "wendle-page://page/notes.md", true, Decision::cancel},
        NavigationCase {"a file link does nothing", "file:///etc/passwd", true, Decision::cancel},
        NavigationCase {"a script link does nothing", "javascript:alert(1)", true, Decision::cancel},
        NavigationCase {"a blank page never replaces ours", "about:blank", false, Decision::cancel},
        NavigationCase {
            "another page of ours is not loaded", "wendle-page://page/8", false, Decision::cancel},
        NavigationCase {"a redirect to the web is cancelled", "https://example.org", false, Decision::cancel},
        NavigationCase {"a navigation without address is cancelled", "", false, Decision::cancel}));

// With an empty ownPage, meaning no page has been shown yet, a non-link load of about:blank is
// still expected to be cancelled.
TEST(NavigationPolicy, cancelsEverythingButLinksBeforeTheFirstPage)
{
    EXPECT_EQ(NavigationPolicy::decide(QUrl(QStringLiteral("about:blank")), false, QUrl()), Decision::cancel);
}

// Only the page scheme and data URLs pass; loopback http, file, ftp, ws and blob addresses are all
// expected to be refused.
TEST(NetworkBlocker, letsOnlyOurPagesAndEmbeddedDataThrough)
{
    EXPECT_TRUE(NetworkBlocker::allows(QUrl(QStringLiteral("wendle-page://page/1"))));
    EXPECT_TRUE(NetworkBlocker::allows(QUrl(QStringLiteral("data:image/png;base64,AAAA"))));
    // Streaming the address onto the expectation names which entry failed.
    for (const char *url : {"http://127.0.0.1/x.png", "https://example.org/", "file:///etc/hosts",
             "ftp://example.org/", "ws://example.org/", "blob:https://example.org/1"})
        EXPECT_FALSE(NetworkBlocker::allows(QUrl(QString::fromLatin1(url)))) << url;
}

} // namespace
