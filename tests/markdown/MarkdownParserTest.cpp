/*
 * Tests MarkdownParser::withDocument, which parses Markdown with the configured extensions and
 * hands the cmark tree and parser to a callback. It returns the callback's result, or nothing when
 * the parse is abandoned. Guards keep costly input cheap: MarkdownTableCost scores tables so
 * oversized ones are dropped, MarkdownBracketGuard counts the emphasis runs each link would walk
 * over, and a memory limit stops runaway reference expansion. Further tests show that nested
 * parses keep separate trees, that an abandoned parse leaves later parses on any thread unchanged,
 * and that concurrent renders and outlines match serial ones.
 */
#include "MarkdownParser.h"

#include <gtest/gtest.h>

#include "MarkdownHTML.h"
#include "MarkdownOutline.h"
#include "TestPrinters.h"
#include "private/MarkdownBracketGuard.h"
#include "private/MarkdownTableCost.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmark-gfm-core-extensions.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The type strings of every node in document order, entering events only.
QStringList nodeTypes(const QByteArray &markdown)
{
    // The iterator is freed inside the callback while the tree it walks is still alive. An
    // abandoned parse yields "<no document>" instead of a list.
    return MarkdownParser::withDocument(QByteArrayView(markdown), [](cmark_node *root, cmark_parser *) {
        QStringList types;
        cmark_iter *iter = cmark_iter_new(root);
        cmark_event_type event;
        while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
            cmark_node *node = cmark_iter_get_node(iter);
            if (event != CMARK_EVENT_ENTER)
                continue;
            // Footnote nodes are recognised by type constant and given fixed names here.
            if (cmark_node_get_type(node) == CMARK_NODE_FOOTNOTE_REFERENCE)
                types.append(QStringLiteral("footnote_reference"));
            else if (cmark_node_get_type(node) == CMARK_NODE_FOOTNOTE_DEFINITION)
                types.append(QStringLiteral("footnote_definition"));
            else
                types.append(QString::fromUtf8(cmark_node_get_type_string(node)));
        }
        cmark_iter_free(iter);
        return types;
    }).value_or(QStringList {QStringLiteral("<no document>")});
}

TEST(MarkdownParser, parsesWithTheConfiguredSyntax)
{
    const QStringList types = nodeTypes("~~gone~~ ~kept~ www.example.com x[^1]\n\n"
                                        "- [x] task\n\n"
                                        "| a |\n|---|\n| b |\n\n"
                                        "[^1]: note\n");
    // Double-tilde strikethrough, www autolinks, footnotes, task lists and tables are enabled. "
    // ~kept~ " stays a single text node, so single tildes do not strike through.
    const QStringList expected = {"document", "paragraph", "strikethrough", "text", "text", "link", "text",
        "text", "footnote_reference", "list", "tasklist", "paragraph", "text", "table", "table_header",
        "table_cell", "text", "table_row", "table_cell", "text", "footnote_definition", "paragraph", "text"};
    EXPECT_EQ(types, expected);
}

TEST(MarkdownParser, recordsSourcePositions)
{
    const auto position = MarkdownParser::withDocument(
        QStringLiteral("intro\n\n## Tïtle\n"), [](cmark_node *root, cmark_parser *) {
            cmark_node *heading = cmark_node_last_child(root);
            // Lines and columns are 1-based, and columns count UTF-8 bytes. "## Tïtle" is 8
            // characters but ends at column 9 because ï takes two bytes.
            return std::array {cmark_node_get_start_line(heading), cmark_node_get_start_column(heading),
                cmark_node_get_end_column(heading)};
        });
    ASSERT_TRUE(position);
    EXPECT_EQ(*position, (std::array {3, 1, 9}));
}

TEST(MarkdownParser, newNodesCanJoinAParsedTree)
{
    const auto html
        = MarkdownParser::withDocument(QStringLiteral("a *b*"), [](cmark_node *root, cmark_parser *parser) {
              cmark_node *emphasis = cmark_node_last_child(cmark_node_first_child(root));
              // newNode is given the root of the tree the node will join. cmark_node_replace
              // detaches the emphasis, which must then be freed separately.
              cmark_node *custom = MarkdownParser::newNode(root, CMARK_NODE_CUSTOM_INLINE);
              cmark_node_set_on_enter(custom, "<kbd>");
              EXPECT_TRUE(cmark_node_replace(emphasis, custom));
              cmark_node_free(emphasis);
              return QByteArray(MarkdownParser::renderHTML(root, parser).get());
          });
    // A custom inline with only on_enter set renders that text and nothing on exit.
    EXPECT_EQ(html, QByteArray("<p>a <kbd></p>\n"));
}

// Renders `depth` documents, each parsed inside the previous one's callback. Each one puts a tag
// into the tree around it while that tree is not the innermost, and renders its own tree only
// after the documents inside it are gone.
QByteArray nestedRender(int depth, cmark_node *outer)
{
    const QString text = QStringLiteral("# Level %1\n\n*x* ").arg(depth) + QString(5000, QLatin1Char('y'));
    return MarkdownParser::withDocument(text,
        [depth, outer](cmark_node *root, cmark_parser *parser) -> QByteArray {
            // outer's last child is its paragraph, whose first child is the "*x*" emphasis. The
            // tag therefore lands just before <em> in the enclosing document while this one is
            // still live.
            if (outer) {
                cmark_node *tag = MarkdownParser::newNode(outer, CMARK_NODE_CUSTOM_INLINE);
                cmark_node_set_on_enter(tag, "<kbd>");
                cmark_node_insert_before(cmark_node_first_child(cmark_node_last_child(outer)), tag);
            }
            const QByteArray inner = depth > 1 ? nestedRender(depth - 1, root) : QByteArray();
            // Only the first 40 bytes are kept, enough to show the heading and whether a tag was
            // inserted. "|" separates the levels, outermost first.
            return QByteArray(MarkdownParser::renderHTML(root, parser).get()).left(40) + "|" + inner;
        })
        .value_or("<no document>");
}

TEST(MarkdownParser, documentsParsedInsideOthersKeepTheirOwnMemory)
{
    // Deeper than the per-thread allocator slots, so the innermost fall back to the system's.
    QByteArray expected;
    // Every document except the innermost (depth 1) receives a tag from the one parsed inside it,
    // so only the depth-1 line lacks <kbd>.
    for (int depth = 12; depth >= 1; --depth) {
        const char *tag = depth > 1 ? "<kbd>" : "";
        expected += QStringLiteral("<h1>Level %1</h1>\n<p>%2<em>x</em> yyyyyyyyyyyyyyy")
                        .arg(depth)
                        .arg(QLatin1String(tag))
                        .toUtf8()
                        .left(40)
            + "|";
    }
    EXPECT_EQ(nestedRender(12, nullptr), expected);
}

TEST(MarkdownTableCost, countsRowsTimesColumnsSquared)
{
    // Work is lines times columns squared, counting the header and delimiter lines. Here 4 lines ×
    // 2² = 16: the short row "| 3 |" still counts, and the blank line ends the table. A quoted
    // table gives 3 × 1². "- - -" is not a delimiter row. A CRLF table without edge pipes gives 3
    // × 2² = 12.
    EXPECT_EQ(MarkdownTableCost::work("| a | b |\n|---|:-:|\n| 1 | 2 |\n| 3 |\n\ntext\n"), 4 * 4);
    EXPECT_EQ(MarkdownTableCost::work("> | a |\n> |---|\n> | 1 |\n"), 3 * 1);
    EXPECT_EQ(MarkdownTableCost::work("---\n- - -\n| not | delimiter |\n"), 0);
    EXPECT_EQ(MarkdownTableCost::work("a|b\r\n-|-\r\nc|d"), 3 * 4);
}

// A header and delimiter of `columns` cells, then `rows` rows that are either full or a single
// cell.
QByteArray wideTable(int columns, int rows, bool fullRows)
{
    QByteArray markdown;
    for (int i = 0; i < columns; ++i)
        markdown += "|h";
    markdown += "|\n";
    for (int i = 0; i < columns; ++i)
        markdown += "|-";
    markdown += "|\n";
    for (int r = 0; r < rows; ++r) {
        if (fullRows) {
            for (int i = 0; i < columns; ++i)
                markdown += "|c";
            markdown += "|\n";
        } else {
            markdown += "|x\n";
        }
    }
    return markdown;
}

TEST(MarkdownParser, keepsAffordableWideTables)
{
    // 5 lines × 2000² = 20,000,000 work is kept. The header plus three rows give 4 × 2000 = 8000
    // table_cell nodes.
    const QStringList types = nodeTypes(wideTable(2000, 3, true));
    EXPECT_EQ(types.value(1), QStringLiteral("table"));
    EXPECT_EQ(types.count(QStringLiteral("table_cell")), 2000 * 4);
}

TEST(MarkdownParser, dropsTablesThatWouldBalloon)
{
    // 20,000 short rows padded to 2,000 cells each would be 40 million cells.
    const QStringList types = nodeTypes(wideTable(2000, 20000, false));
    // Its cost, 20,002 lines × 2000², is refused, and the text parses as an ordinary paragraph
    // instead.
    EXPECT_FALSE(types.contains(QStringLiteral("table")));
    EXPECT_EQ(types.value(1), QStringLiteral("paragraph"));
}

TEST(MarkdownBracketGuard, estimatesTheDelimitersEachLinkWalksOver)
{
    // Each "]" walks over the emphasis runs pending before it in its paragraph.
    EXPECT_EQ(MarkdownBracketGuard::cost("*a* [l](u) **b** [m](v)"), 2 + 4);
    // Runs, not characters, are counted, and they accumulate within one paragraph, so the second
    // link in the first line walks over four runs. A blank line or a new list item starts the
    // count over, while a soft line break does not.
    EXPECT_EQ(MarkdownBracketGuard::cost("*a* [l](u)\n\n[m](v)\n- *b* [n](w)"), 2 + 0 + 2);
    EXPECT_EQ(MarkdownBracketGuard::cost("~~a~~ _b_\ncontinued [l](u)"), 4);
    // At a cost this small, mask returns nothing and the text is left as it is.
    EXPECT_FALSE(MarkdownBracketGuard::mask("*a* [l](u) ").has_value());
}

TEST(MarkdownParser, aParagraphPackedWithLinksAndEmphasisKeepsItsLinksAsText)
{
    // Linking each of these would walk back over every emphasis mark before it.
    const QString hostile = QStringLiteral("w *a* [l](u) `[c]` ").repeated(40000);
    // The hostile block is one paragraph of 19 × 40000 = 760,000 characters, between ordinary
    // paragraphs whose links must still work.
    const QString markdown = QStringLiteral("Intro [ok](https://example.com) *fine*.\n\n") + hostile
        + QStringLiteral("\n\n[after](x.md)\n");
    const QString page = MarkdownHTML::render(markdown, {}, MarkdownHTML::ColorTheme::light);

    EXPECT_TRUE(
        page.contains(QLatin1String("<p>Intro <a href=\"https://example.com\">ok</a> <em>fine</em>.</p>")));
    EXPECT_TRUE(page.contains(QLatin1String("<p>w <em>a</em> [l](u) <code>[c]</code> w <em>a</em> [l](u)")));
    EXPECT_TRUE(page.contains(QLatin1String("<p><a href=\"x.md\">after</a></p>")));
    // Only the two links outside the hostile paragraph survive, emphasis and code spans inside it
    // still render, and no U+0001 character reaches the page.
    EXPECT_EQ(page.count(QLatin1String("<a ")), 2);
    EXPECT_FALSE(page.contains(QChar(1)));

    // Positions are untouched: the last emphasis still maps onto its own text.
    const auto lastEmphasis = MarkdownParser::withDocument(markdown, [&](cmark_node *root, cmark_parser *) {
        cmark_node *paragraph = cmark_node_next(cmark_node_first_child(root));
        cmark_node *last = cmark_node_last_child(paragraph);
        while (last && cmark_node_get_type(last) != CMARK_NODE_EMPH)
            last = cmark_node_previous(last);
        return std::array {cmark_node_get_start_line(last), cmark_node_get_start_column(last)};
    });
    ASSERT_TRUE(lastEmphasis);
    EXPECT_EQ((*lastEmphasis)[0], 3);
    // Columns are 1-based byte offsets. The line is ASCII, so they index the QString directly.
    EXPECT_EQ(markdown.split(QLatin1Char('\n'))[2].mid((*lastEmphasis)[1] - 1, 3), QStringLiteral("*a*"));
}

QByteArray referenceBomb()
{
    QByteArray markdown;
    // 100,000 copies of "[a] " make 400,000 bytes, and each copy would become a link carrying a
    // URL over 10,000 bytes long.
    for (int i = 0; i < 100000; ++i)
        markdown += "[a] ";
    return markdown + "\n\n[a]: https://example.com/" + QByteArray(10000, 'x') + "\n";
}

TEST(MarkdownParser, givesUpWhenMemoryOutgrowsTheInput)
{
    // A 400 KB text whose one reference expands to 10 KB a hundred thousand times.
    EXPECT_FALSE(MarkdownParser::withDocument(
        QByteArrayView(referenceBomb()), [](cmark_node *, cmark_parser *) { return true; }));
    // Rendering the abandoned document gives the same page as rendering an empty one.
    EXPECT_EQ(MarkdownHTML::render(QString::fromLatin1(referenceBomb()), {}, MarkdownHTML::ColorTheme::light),
        MarkdownHTML::render(QString(), {}, MarkdownHTML::ColorTheme::light));

    // The abandoned parse leaves no lock held and no syntax switched off behind it.
    std::thread other([] {
        EXPECT_EQ(nodeTypes("| a |\n|---|\n\n~~s~~"),
            (QStringList {"document", "table", "table_header", "table_cell", "text", "paragraph",
                "strikethrough", "text"}));
    });
    other.join();
    // The same check on this thread: tables, strikethrough and autolinks are all still enabled.
    EXPECT_EQ(nodeTypes("~~s~~ www.example.com"),
        (QStringList {"document", "paragraph", "strikethrough", "text", "text", "link", "text"}));
}

TEST(MarkdownParser, expandsReferencesWithinTheBudget)
{
    QByteArray markdown;
    for (int i = 0; i < 1000; ++i)
        markdown += "[a] ";
    markdown += "\n\n[a]: https://example.com/" + QByteArray(10000, 'x') + "\n";
    // 1000 expansions of the 10 KB definition stay within the limit, and every one becomes a link.
    EXPECT_EQ(nodeTypes(markdown).count(QStringLiteral("link")), 1000);
}

// Documents that exercise every extension, pictures and anchors.
QStringList concurrencyDocuments(const QString &folder)
{
    // Document i holds i + 1 sections, each with a heading, strikethrough, an autolink, raw HTML,
    // a table, a task list, a picture and a footnote reference, followed by one footnote
    // definition.
    QStringList documents;
    for (int i = 0; i < 12; ++i) {
        QString text;
        for (int j = 0; j <= i; ++j) {
            text += QStringLiteral(
                "# Heading %1\n\n~~struck %2~~ and www.site%2.example and <kbd>K</kbd>\n\n"
                "| a | b |\n|---|---|\n| %1 | ~~%2~~ |\n\n- [x] done %2\n\n![p](p.png)[^%1]\n\n")
                        .arg(i)
                        .arg(j);
        }
        documents.append(text + QStringLiteral("[^%1]: note\n").arg(i));
    }
    // p.png starts with the PNG signature, so rendering embeds it as a data URL, which the test
    // asserts.
    QFile picture(folder + QStringLiteral("/p.png"));
    picture.open(QIODevice::WriteOnly);
    picture.write("\x89PNG\r\n\x1a\nbody");
    return documents;
}

TEST(MarkdownParser, rendersConcurrentlyLikeOneAtATime)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList documents = concurrencyDocuments(folder.path());
    const QUrl location = QUrl::fromLocalFile(folder.filePath(QStringLiteral("doc.md")));

    std::vector<QString> pages;
    std::vector<QList<MarkdownHeading>> outlines;
    // These serial results are what every thread's output must equal.
    for (const QString &document : documents) {
        pages.push_back(MarkdownHTML::render(document, location, MarkdownHTML::ColorTheme::dark));
        outlines.push_back(MarkdownOutline::headings(document));
    }
    ASSERT_TRUE(pages.back().contains(QLatin1String("<del>")));
    ASSERT_TRUE(pages.back().contains(QLatin1String("data:image/png;base64,")));

    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (qsizetype k = 0; k < documents.size(); ++k) {
                    // 7 and 12 share no factor, so each round visits all 12 documents exactly
                    // once, in an order shifted by thread and round. Different threads therefore
                    // render different documents at the same time.
                    const qsizetype i = (k * 7 + t + round) % documents.size();
                    if (MarkdownHTML::render(documents[i], location, MarkdownHTML::ColorTheme::dark)
                        != pages[size_t(i)])
                        ++mismatches;
                    if (MarkdownOutline::headings(documents[i]) != outlines[size_t(i)])
                        ++mismatches;
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // The counter is atomic because all six threads increment it.
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
