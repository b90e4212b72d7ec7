/*
 * Tests PageChunks, which finds where the top-level blocks of a rendered body end and cuts a
 * framed page into several complete pages. head and tail are the page frame, and page wraps a body
 * in them. The tests check three things. Nested lists and unclosed inline tags do not shift block
 * ends. A short page, or input without the frame, comes back as a single part. A long page is cut
 * only between blocks, with every part re-framed and nothing lost or repeated.
 */
#include "PageChunks.h"

#include <gtest/gtest.h>

namespace {

const QByteArray head
    = "<!doctype html>\n<html>\n<head>\n<style>p { margin: 0; }</style>\n</head>\n<body><main>";
const QByteArray tail = "</main></body>\n</html>";

QByteArray page(const QByteArray &body)
{
    return head + body + tail;
}

TEST(PageChunks, findsTheEndsOfTopLevelBlocksOnly)
{
    const QByteArray body = "<h1 id=\"a\">A</h1>\n"
                            "<ul>\n<li><p>one <kbd>x</p>\n<ul><li>inner</li></ul></li>\n</ul>\n"
                            "<!-- raw HTML omitted -->\n"
                            "<p>a<br />b</p>\n"
                            "<hr />\n"
                            "<div class=\"table-scroll\"><table><tr><td>c</td></tr></table></div>\n";
    QList<QByteArray> blocks;
    qsizetype from = 0;
    // blockEnds yields the offset where each block ends; each slice runs from the previous end,
    // and trimming drops the newline between blocks.
    for (const qsizetype end : PageChunks::blockEnds(body)) {
        blocks.append(body.mid(from, end - from).trimmed());
        from = end;
    }
    EXPECT_EQ(blocks,
        (QList<QByteArray> {"<h1 id=\"a\">A</h1>",
            "<ul>\n<li><p>one <kbd>x</p>\n<ul><li>inner</li></ul></li>\n</ul>", "<!-- raw HTML omitted -->",
            "<p>a<br />b</p>", "<hr />",
            "<div class=\"table-scroll\"><table><tr><td>c</td></tr></table></div>"}))
        << "an unclosed inline tag does not hold the list open";
}

TEST(PageChunks, leavesAShortPageWhole)
{
    const QByteArray whole = page("<p>short</p>\n");
    EXPECT_EQ(PageChunks::split(whole, 1000), QList<QByteArray> {whole});
    // Input lacking the head and tail frame comes back unchanged even though it exceeds the limit
    // of 5.
    EXPECT_EQ(PageChunks::split("<p>not our page</p>", 5), QList<QByteArray> {"<p>not our page</p>"});
}

TEST(PageChunks, cutsALongPageIntoCompletePagesBetweenBlocks)
{
    QByteArray body;
    for (int i = 0; i < 100; ++i)
        body += "<p>Paragraph " + QByteArray::number(i) + " of the document.</p>\n";
    body += "<pre><code>" + QByteArray(500, 'x') + "</code></pre>\n";
    // About 36 bytes per paragraph times 100 gives roughly 3.6 kB against a 400-byte limit, so
    // well over five parts are expected.
    const QList<QByteArray> parts = PageChunks::split(page(body), 400);
    ASSERT_GT(parts.size(), 5);

    QByteArray joined;
    for (const QByteArray &part : parts) {
        ASSERT_TRUE(part.startsWith(head));
        ASSERT_TRUE(part.endsWith(tail));
        // Removes the repeated frame so the bodies can be checked and re-joined.
        const QByteArray inner = part.mid(head.size(), part.size() - head.size() - tail.size());
        EXPECT_TRUE(inner.startsWith("<p>") || inner.startsWith("<pre>")) << inner.left(20).constData();
        EXPECT_TRUE(inner.trimmed().endsWith("</p>") || inner.trimmed().endsWith("</pre>"));
        joined += inner;
    }
    // Re-joining the bodies and getting the original proves the cut points cover the body exactly
    // once.
    EXPECT_EQ(joined, body) << "nothing is lost or repeated";
    // The 500-byte pre block exceeds the 400-byte limit on its own, so it must form a part by
    // itself rather than be split.
    EXPECT_TRUE(parts.last().contains(QByteArray(500, 'x'))) << "a block longer than a part stays whole";
}

} // namespace
