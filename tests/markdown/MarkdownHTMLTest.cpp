/*
 * Pins down the full page MarkdownHTML::render produces: a fixed head with a
 * Content-Security-Policy, one of three colour-theme blocks, a shared style sheet, the rendered
 * Markdown, and a fixed tail. The body helper cuts out only the part between <body><main> and the
 * tail, so most tests compare just the HTML made from the Markdown. Cases cover raw HTML being
 * omitted apart from a short allow-list of inline tags, unique heading ids, tables, task lists,
 * footnotes and autolinks. Local pictures become data URLs when they sit beside the document or
 * under a ScopedImageAccess grant, and a corpus of .md/.html pairs covers larger inputs.
 */
#include "MarkdownHTML.h"

#include <gtest/gtest.h>

#include "MarkdownParser.h"
#include "TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using Theme = MarkdownHTML::ColorTheme;

// The page's fixed start. Under this policy only data: images and inline styles load, so a local
// picture only shows once it is embedded.
const QString head = QStringLiteral(
    "<!doctype html>\n"
    "<html>\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; style-src "
    "'unsafe-inline'\">\n"
    "<style>\n");

// Light theme: the CSS variables the style sheet reads, with --paper overridden for print.
const QString light = QStringLiteral(":root {\n"
                                     "    color-scheme: light;\n"
                                     "    --paper: #f5f1e4; --ink: #30382f; --muted: #646c5c;\n"
                                     "    --rule: #c9c8b7; --shade: #eae7da; --link: #35593e;\n"
                                     "}\n"
                                     "@media print { :root { --paper: #fff; } }");

// Dark theme: the same six variables with dark values, and no print rule.
const QString dark = QStringLiteral(":root {\n"
                                    "    color-scheme: dark;\n"
                                    "    --paper: #222821; --ink: #e6e8db; --muted: #b9bead;\n"
                                    "    --rule: #545e4f; --shade: #30382e; --link: #b5d0ae;\n"
                                    "}");

// Automatic theme: light values by default, switched to the dark ones when the reader's system
// prefers dark.
const QString automatic = QStringLiteral(":root {\n"
                                         "    color-scheme: light dark;\n"
                                         "    --paper: #f5f1e4; --ink: #30382f; --muted: #646c5c;\n"
                                         "    --rule: #c9c8b7; --shade: #eae7da; --link: #35593e;\n"
                                         "}\n"
                                         "@media (prefers-color-scheme: dark) {\n"
                                         "    :root {\n"
                                         "        --paper: #222821; --ink: #e6e8db; --muted: #b9bead;\n"
                                         "        --rule: #545e4f; --shade: #30382e; --link: #b5d0ae;\n"
                                         "    }\n"
                                         "}");

// Shared by every theme. It closes the head and opens <body><main>, after which the rendered
// Markdown goes.
const QString styleSheet = QStringLiteral(R"(
body {
    margin: 0; background: var(--paper); color: var(--ink);
    font: 17px/1.65 Georgia, serif;
}
main { box-sizing: border-box; max-width: 49rem; margin: auto; padding: 2.7rem clamp(1rem, 7vw, 4rem); }
main > :first-child { margin-top: 0; }
main > :last-child { margin-bottom: 0; }
h1, h2, h3, h4, h5, h6 { line-height: 1.22; margin: 1.4em 0 0.5em; }
h1 { font-size: 2.15em; } h2 { font-size: 1.55em; }
p, ul, ol, pre, blockquote, .table-scroll { margin: 0 0 1em; }
ul, ol { padding-inline-start: 1.55em; }
li > ul, li > ol { margin-block: 0.2em 0; }
li + li { margin-top: 0.15em; }
img { max-inline-size: 100%; block-size: auto; vertical-align: middle; }
a { color: var(--link); text-underline-offset: 0.17em; }
blockquote { padding-inline-start: 1em; border-inline-start: 3px solid var(--rule); color: var(--muted); }
blockquote > :last-child { margin-bottom: 0; }
hr { border: 0; border-top: 1px solid var(--rule); margin: 1.9em 0; }
code { font: 0.84em ui-monospace, Menlo, monospace; background: var(--shade); padding: 0.17em 0.3em; border-radius: 3px; }
kbd { font: 0.8em ui-monospace, Menlo, monospace; background: var(--shade); border: 1px solid var(--rule); border-bottom-width: 2px; border-radius: 4px; padding: 0.1em 0.38em; }
mark { background: color-mix(in srgb, #e5c64b 45%, var(--paper)); color: var(--ink); padding: 0.05em 0.2em; border-radius: 2px; }
pre { background: var(--shade); padding: 1em; overflow: auto; border-radius: 5px; }
pre code { background: none; padding: 0; }
.table-scroll { overflow-x: auto; }
table { border-collapse: collapse; }
.footnotes { margin-top: 2em; border-block-start: 1px solid var(--rule); padding-top: 1.2em; font-size: 0.9em; }
th, td { padding: 0.35em 0.7em; border: 1px solid var(--rule); }
th { background: var(--shade); }
li.task { list-style: none; }
input[type="checkbox"] { accent-color: var(--link); width: 0.95em; height: 0.95em; vertical-align: -0.08em; margin-inline-end: 0.38em; }
li.task > input:first-child, li.task > p:first-child > input:first-child { margin-inline: -1.5em 0.3em; }
p, li, a, td { overflow-wrap: anywhere; }
@media print {
    * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
    @page { margin: 14mm; }
    body { background: var(--paper); color: var(--ink); }
    main { max-width: none; padding: 0; }
    pre { white-space: pre-wrap; overflow-wrap: anywhere; }
}
</style>
</head>
<body><main>)");

const QString tail = QStringLiteral("</main></body>\n</html>");

// Returns the text from just after <body><main> (12 characters) up to the fixed tail. The length
// is page.size() − start − 12 − tail.size(). A page without that shape gives a marker string, so
// the comparison fails instead of cutting the page wrongly.
QString body(const QString &markdown, const QUrl &documentUrl = {})
{
    const QString page = MarkdownHTML::render(markdown, documentUrl, Theme::light);
    const qsizetype start = page.indexOf(QLatin1String("<body><main>"));
    if (start < 0 || !page.endsWith(tail))
        return QStringLiteral("<not a page>");
    return page.mid(start + 12, page.size() - start - 12 - tail.size());
}

// Collects, in document order, the id of each h1–h6 tag whose first attribute is id.
QStringList headingIds(const QString &page)
{
    QStringList ids;
    static const QRegularExpression tag(QStringLiteral("<h[1-6] id=\"([^\"]*)\">"));
    for (auto match = tag.globalMatch(page); match.hasNext();)
        ids.append(match.next().captured(1));
    return ids;
}

// With no Markdown the page is only the fixed pieces, so any change to the head, a theme or the
// style sheet shows up here.
TEST(MarkdownHTMLPage, emptyMarkdownIsTheFixedPageInEveryTheme)
{
    EXPECT_EQ(MarkdownHTML::render(QString(), {}, Theme::light), head + light + styleSheet + tail);
    EXPECT_EQ(MarkdownHTML::render(QString(), {}, Theme::dark), head + dark + styleSheet + tail);
    EXPECT_EQ(MarkdownHTML::render(QString(), {}, Theme::automatic), head + automatic + styleSheet + tail);
}

TEST(MarkdownHTMLPage, bodySitsBetweenTheStyleSheetAndTheEnd)
{
    EXPECT_EQ(MarkdownHTML::render(QStringLiteral("Hello *world*"), {}, Theme::dark),
        head + dark + styleSheet + QStringLiteral("<p>Hello <em>world</em></p>\n") + tail);
}

// renderUtf8 must equal render's page encoded as UTF-8; the check uses umlauts, emoji and a table.
TEST(MarkdownHTMLPage, utf8RenderingIsTheSamePage)
{
    const QString markdown = QStringLiteral("# Grüße 👋\n\n| a | b |\n|---|---|\n| ü | 😀 |\n");
    EXPECT_EQ(MarkdownHTML::renderUtf8(markdown, {}, Theme::automatic),
        MarkdownHTML::render(markdown, {}, Theme::automatic).toUtf8());
}

TEST(MarkdownHTMLPage, rawHtmlIsOmittedAndUnsafeLinksDropped)
{
    // The script block becomes an omission comment, and the javascript: link keeps its text but
    // gets an empty href.
    EXPECT_EQ(body(QStringLiteral("<script>alert(1)</script>\n\n[x](javascript:alert(1))")),
        QStringLiteral("<!-- raw HTML omitted -->\n<p><a href=\"\">x</a></p>\n"));
}

// A Markdown snippet and the heading ids it must produce, in document order.
struct SlugCase {
    const char *name;
    const char *markdown;
    QStringList ids;
};

class MarkdownHTMLSlugs : public testing::TestWithParam<SlugCase> { };

TEST_P(MarkdownHTMLSlugs, headingIdentifiers)
{
    const QString page = MarkdownHTML::render(QString::fromUtf8(GetParam().markdown), {}, Theme::light);
    EXPECT_EQ(headingIds(page), GetParam().ids);
}

// duplicates: the second Intro gets intro-1 and the third intro-2, so # Intro 1, whose slug
// intro-1 is already taken, gets intro-1-1. A heading with nothing left after slugging becomes
// heading, and then heading-1. Each space becomes one hyphen, and code, link text and image alt
// text count as text.
INSTANTIATE_TEST_SUITE_P(Cases, MarkdownHTMLSlugs,
    testing::Values(SlugCase {"duplicates", "# Intro\n# Intro\n## Intro\n# Intro 1\n",
                        {"intro", "intro-1", "intro-2", "intro-1-1"}},
        SlugCase {"taken_suffix_first", "# A-1\n# A\n# A\n", {"a-1", "a", "a-2"}},
        SlugCase {"punctuation_only", "# !!!\n# ?\n# ... !\n", {"heading", "heading-1", "-"}},
        SlugCase {"comma", "# Hello, World\n", {"hello-world"}},
        SlugCase {"two_spaces", "# Two  Spaces\n", {"two--spaces"}},
        SlugCase {"code_keeps_underscores", "# Use `snake_case` now\n", {"use-snake_case-now"}},
        SlugCase {"link_text_not_destination", "# See [the docs](https://example.com/x)\n", {"see-the-docs"}},
        SlugCase {"emphasis_and_image", "# *Big* ![alt](x.png) __deal__\n", {"big-alt-deal"}},
        SlugCase {"accents_and_scripts", "# Ünïcödé Straße\n## Ωμέγα Λόγος\n### 日本語 テスト\n",
            {"ünïcödé-straße", "ωμέγα-λόγος", "日本語-テスト"}},
        SlugCase {"combining_marks_kept_emoji_dropped", "# Cafe\u0301 ☕ 😀 x\n", {"cafe\u0301---x"}},
        SlugCase {"setext_and_breaks", "Line one\\\nline two\n===\n", {"line-one-line-two"}},
        SlugCase {"html_contributes_nothing", "# a <kbd>b</kbd> <span>c</span>\n", {"a-b-c"}},
        SlugCase {"hyphen_underscore_digits", "# 2.0 -- release_notes\n", {"20----release_notes"}},
        SlugCase {"empty_heading", "#\n", {"heading"}},
        SlugCase {"in_containers", "> # Quoted\n- # Listed\n", {"quoted", "listed"}}),
    [](const testing::TestParamInfo<SlugCase> &info) { return std::string(info.param.name); });

TEST(MarkdownHTMLHeadings, idsAreInsertedOnlyIntoHeadingTags)
{
    // Code and raw HTML that look like heading tags must not take a heading's anchor.
    const QString markdown = QStringLiteral("`<h1>` and <h2>raw</h2>\n\n    <h3>code</h3>\n\n# Real\n");
    // Only the real heading gets an id: the tag in inline code and the one in the indented block
    // are escaped, and the raw h2 tags are omitted.
    EXPECT_EQ(body(markdown),
        QStringLiteral("<p><code>&lt;h1&gt;</code> and <!-- raw HTML omitted -->raw<!-- raw HTML omitted "
                       "--></p>\n<pre><code>&lt;h3&gt;code&lt;/h3&gt;\n</code></pre>\n"
                       "<h1 id=\"real\">Real</h1>\n"));
}

TEST(MarkdownHTMLHeadings, headingSlugReadsTheNodeText)
{
    const auto slug = [](const char *markdown) {
        // withDocument parses the text and passes the root to the lambda, and the slug comes from
        // the root's first child, the heading node.
        return MarkdownParser::withDocument(
            QString::fromUtf8(markdown), [](cmark_node *root, cmark_parser *) {
                return MarkdownHTML::headingSlug(cmark_node_first_child(root));
            });
    };
    // Emphasis adds only its text, each of the three spaces becomes a hyphen, and the trailing
    // spaces leave none.
    EXPECT_EQ(slug("## Spaced   *out*  \n"), QStringLiteral("spaced---out"));
    // Letters are lower-cased, non-ASCII ones included.
    EXPECT_EQ(slug("# MiXeD Case ÄÖ\n"), QStringLiteral("mixed-case-äö"));
}

struct InlineCase {
    const char *markdown;
    const char *html;
};

class MarkdownHTMLInlineTags : public testing::TestWithParam<InlineCase> { };

TEST_P(MarkdownHTMLInlineTags, onlyTheAllowListPasses)
{
    EXPECT_EQ(body(QString::fromUtf8(GetParam().markdown)), QString::fromUtf8(GetParam().html));
}

// Only bare br, kbd, sub, sup, mark and u tags pass. They are matched case-insensitively and
// written lower-case, and br keeps a trailing / or space-slash. A tag with attributes or a space
// before >, any other tag, and a br standing alone as a block are omitted; inside code they are
// escaped.
INSTANTIATE_TEST_SUITE_P(Cases, MarkdownHTMLInlineTags,
    testing::Values(InlineCase {"a<BR>b", "<p>a<br>b</p>\n"},
        InlineCase {"a<Br/>b<br />c", "<p>a<br/>b<br />c</p>\n"},
        InlineCase {"<KBD>Ctrl</KBD>+<kbd>C</kbd>", "<p><kbd>Ctrl</kbd>+<kbd>C</kbd></p>\n"},
        InlineCase {"H<sub>2</sub>O x<sup>2</sup> <mark>hi</mark> <u>u</u>",
            "<p>H<sub>2</sub>O x<sup>2</sup> <mark>hi</mark> <u>u</u></p>\n"},
        InlineCase {"<span>s</span>", "<p><!-- raw HTML omitted -->s<!-- raw HTML omitted --></p>\n"},
        InlineCase {"<kbd class=\"k\">x</kbd>", "<p><!-- raw HTML omitted -->x</kbd></p>\n"},
        InlineCase {"a <br > b", "<p>a <!-- raw HTML omitted --> b</p>\n"},
        InlineCase {"`<br>`", "<p><code>&lt;br&gt;</code></p>\n"},
        InlineCase {"<br>\n\ntext", "<!-- raw HTML omitted -->\n<p>text</p>\n"}));

TEST(MarkdownHTMLBody, tablesAreWrappedForScrolling)
{
    // The table is wrapped in a table-scroll div, and the delimiter row's colons become align
    // attributes. A table tag inside code stays escaped text.
    EXPECT_EQ(body(QStringLiteral("| a | b |\n|:--|--:|\n| 1 | 2 |\n\n`<table>`\n")),
        QStringLiteral(
            "<div class=\"table-scroll\"><table>\n<thead>\n<tr>\n<th align=\"left\">a</th>\n"
            "<th align=\"right\">b</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td align=\"left\">1</td>\n"
            "<td align=\"right\">2</td>\n</tr>\n</tbody>\n</table></div>\n"
            "<p><code>&lt;table&gt;</code></p>\n"));
}

TEST(MarkdownHTMLBody, taskItemsAndStrikethrough)
{
    // Task items get the task class and a disabled checkbox, checked for [x]. Double tildes strike
    // through, while single ones stay as text.
    EXPECT_EQ(body(QStringLiteral("- [ ] open\n- [x] ~~done~~ ~not~\n")),
        QStringLiteral(
            "<ul>\n<li class=\"task\"><input type=\"checkbox\" disabled=\"\" /> open</li>\n"
            "<li class=\"task\"><input type=\"checkbox\" checked=\"\" disabled=\"\" /> <del>done</del> "
            "~not~</li>\n"
            "</ul>\n"));
}

TEST(MarkdownHTMLBody, looseTaskItemsKeepTheirBoxInTheirFirstParagraph)
{
    // In a loose list the checkbox goes inside the item's first paragraph, and a plain item gets
    // no task class.
    EXPECT_EQ(body(QStringLiteral("- [ ] one\n\n- [x] two\n\n  more\n\n- plain\n")),
        QStringLiteral(
            "<ul>\n"
            "<li class=\"task\">\n<p><input type=\"checkbox\" disabled=\"\" /> one</p>\n</li>\n"
            "<li class=\"task\">\n<p><input type=\"checkbox\" checked=\"\" disabled=\"\" /> two</p>\n"
            "<p>more</p>\n</li>\n"
            "<li>\n<p>plain</p>\n</li>\n"
            "</ul>\n"));
}

TEST(MarkdownHTMLBody, footnotes)
{
    // The reference is numbered 1 and links to fn-n. The note is gathered into a footnotes
    // section, whose back-link returns to fnref-n.
    EXPECT_EQ(body(QStringLiteral("Text[^n].\n\n[^n]: The *note*.\n")),
        QStringLiteral(
            "<p>Text<sup class=\"footnote-ref\"><a href=\"#fn-n\" id=\"fnref-n\" "
            "data-footnote-ref>1</a></sup>.</p>\n<section class=\"footnotes\" data-footnotes>\n<ol>\n"
            "<li id=\"fn-n\">\n<p>The <em>note</em>. <a href=\"#fnref-n\" class=\"footnote-backref\" "
            "data-footnote-backref aria-label=\"Back to content\">↩</a></p>\n</li>\n</ol>\n"
            "</section>\n"));
}

TEST(MarkdownHTMLBody, autolinks)
{
    EXPECT_EQ(body(QStringLiteral("www.example.com and <https://a.b/c>")),
        QStringLiteral("<p><a href=\"http://www.example.com\">www.example.com</a> and "
                       "<a href=\"https://a.b/c\">https://a.b/c</a></p>\n"));
}

// A tiny picture "dot.gif" in `folder`, and the location of a document "note.md" beside it
// (invalid when the picture could not be written).
QUrl documentBesideADot(const QTemporaryDir &folder)
{
    QFile picture(folder.filePath(QStringLiteral("dot.gif")));
    // A short write also counts as failure: the content is 13 bytes, and on failure an empty QUrl
    // comes back, which the callers check with isValid.
    if (!picture.open(QIODevice::WriteOnly) || picture.write("GIF89a-pixels") != 13)
        return {};
    picture.close();
    // note.md itself is never written; its location is only used to resolve relative picture
    // paths.
    return QUrl::fromLocalFile(folder.filePath(QStringLiteral("note.md")));
}

TEST(MarkdownHTMLImages, localPicturesAreEmbeddedAndOthersLeftAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QUrl document = documentBesideADot(folder);
    ASSERT_TRUE(document.isValid());

    const QString markdown
        = QStringLiteral("![a](dot.gif) ![b](https://example.com/x.png) ![c](missing.png) ![d](dot.gif)");
    // The same local picture is embedded each time it is used, while the remote and the missing
    // pictures keep their src.
    EXPECT_EQ(body(markdown, document),
        QStringLiteral("<p><img src=\"data:image/gif;base64,R0lGODlhLXBpeGVscw==\" alt=\"a\" /> "
                       "<img src=\"https://example.com/x.png\" alt=\"b\" /> "
                       "<img src=\"missing.png\" alt=\"c\" /> "
                       "<img src=\"data:image/gif;base64,R0lGODlhLXBpeGVscw==\" alt=\"d\" /></p>\n"));
    // Without a document location nothing local is resolved.
    EXPECT_EQ(
        body(QStringLiteral("![a](dot.gif)")), QStringLiteral("<p><img src=\"dot.gif\" alt=\"a\" /></p>\n"));
}

TEST(MarkdownHTMLImages, picturesAndTagsAreFoundWhereverTheirBlockStarts)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QUrl document = documentBesideADot(folder);
    ASSERT_TRUE(document.isValid());

    // Pictures and tags on the later lines of a block, after blocks without any, in nested and
    // setext blocks, and in a table; with line feeds and with carriage returns.
    const QString markdown = QStringLiteral("# Plain\n\nA paragraph\nwithout any.\n\n"
                                            "> - item\n>   continued ![q](dot.gif)\n\n"
                                            "Title <kbd>K</kbd>\n===\n\n"
                                            "one\ntwo\nthree ![p](dot.gif) <sub>s</sub>\n\n"
                                            "| a |\n|---|\n| ![t](dot.gif) |\n\n"
                                            "[^n]\n\n[^n]: Note ![n](dot.gif)\n");
    // The same Markdown is tried a second time with every LF turned into CR LF.
    for (const QString &text :
        {markdown, QString(markdown).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))}) {
        const QString page = body(text, document);
        // Four pictures: in the quoted list item, on the paragraph's third line, in the table
        // cell, and in the footnote.
        EXPECT_EQ(page.count(QStringLiteral("src=\"data:image/gif;base64,")), 4) << qPrintable(page);
        EXPECT_TRUE(page.contains(QStringLiteral("<kbd>K</kbd>"))) << qPrintable(page);
        EXPECT_TRUE(page.contains(QStringLiteral("<sub>s</sub>"))) << qPrintable(page);
    }
}

TEST(MarkdownHTMLImages, picturesOutsideTheFolderNeedAGrant)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath(QStringLiteral("doc"));
    QDir(root.path()).mkpath(QStringLiteral("shared"));
    QFile picture(root.filePath(QStringLiteral("shared/p.png")));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("\x89PNG\r\n\x1a\n");
    picture.close();
    const QUrl document = QUrl::fromLocalFile(root.filePath(QStringLiteral("doc/a.md")));
    const QString markdown = QStringLiteral("![p](../shared/p.png)");

    // Without a grant, a picture reached through ../ in a sibling folder is left as a plain link.
    EXPECT_EQ(body(markdown, document), QStringLiteral("<p><img src=\"../shared/p.png\" alt=\"p\" /></p>\n"));
    const ScopedImageAccess grant(QUrl::fromLocalFile(root.filePath(QStringLiteral("shared"))));
    // A ScopedImageAccess covering the shared folder, passed to render, lets that same picture be
    // embedded.
    const QString granted = MarkdownHTML::render(markdown, document, Theme::light, {grant});
    EXPECT_TRUE(
        granted.contains(QLatin1String("<img src=\"data:image/png;base64,iVBORw0KGgo=\" alt=\"p\" />")))
        << granted.toStdString();
}

// Each corpus/NAME.md renders, with its own location, to the body in corpus/NAME.html.
class MarkdownHTMLCorpus : public testing::TestWithParam<QString> { };

TEST_P(MarkdownHTMLCorpus, rendersTheExpectedBody)
{
    // Each pair is read from the corpus folder under the test data path. The Markdown is decoded
    // as UTF-8 and rendered with its own file URL, so relative pictures resolve beside it.
    const QDir corpus(QStringLiteral(WENDLE_TEST_DATA "/markdown/corpus"));
    QFile source(corpus.filePath(GetParam() + QStringLiteral(".md")));
    QFile expected(corpus.filePath(GetParam() + QStringLiteral(".html")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(body(QString::fromUtf8(source.readAll()), QUrl::fromLocalFile(source.fileName())),
        QString::fromUtf8(expected.readAll()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, MarkdownHTMLCorpus,
    testing::Values(QStringLiteral("slugs"), QStringLiteral("inline-tags"), QStringLiteral("footnotes"),
        QStringLiteral("tasks"), QStringLiteral("tables"), QStringLiteral("images")),
    [](const testing::TestParamInfo<QString> &info) {
        // googletest parameter names may only hold letters, digits and underscores, so inline-tags
        // is renamed; the other names are used as they are.
        return info.param.toStdString() == "inline-tags" ? std::string("inline_tags")
                                                         : info.param.toStdString();
    });

} // namespace
