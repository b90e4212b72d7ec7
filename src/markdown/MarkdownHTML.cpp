/*
 * Builds one self-contained HTML page for a Markdown text, in a fixed order: the page head, the
 * chosen theme's colour variables, the style sheet, the body, then the closing tags. The body
 * comes from a single parse. prepareTree walks the cmark tree once: it swaps readable local
 * picture URLs for data URLs, turns permitted raw inline tags into custom nodes and collects
 * unique heading slugs. After cmark-gfm renders, appendBody copies the HTML into the page, giving
 * those slugs to the heading tags in the same order, wrapping tables and marking task items.
 * InlineWork lets the walk skip paragraphs and headings whose lines hold no "<" or "![".
 */
#include "MarkdownHTML.h"

#include "MarkdownImages.h"
#include "MarkdownOutline.h"
#include "MarkdownParser.h"
#include "private/MarkdownCharacters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The content-security policy blocks every resource except data: images and inline style, which is
// why prepareTree embeds local pictures as data URLs rather than linking them. The head stops
// inside an open style element, which the theme block and the style sheet then fill.
constexpr std::string_view pageHead
    = "<!doctype html>\n"
      "<html>\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "img-src data:; style-src 'unsafe-inline'\">\n"
      "<style>\n";

// On paper the light page is the sheet itself: white, with no tinted rectangle inside the margins.
constexpr std::string_view lightTheme = ":root {\n"
                                        "    color-scheme: light;\n"
                                        "    --paper: #f5f1e4; --ink: #30382f; --muted: #646c5c;\n"
                                        "    --rule: #c9c8b7; --shade: #eae7da; --link: #35593e;\n"
                                        "}\n"
                                        "@media print { :root { --paper: #fff; } }";

// Defines the same six custom properties as the light theme, so the style sheet can use them
// whichever theme is chosen.
constexpr std::string_view darkTheme = ":root {\n"
                                       "    color-scheme: dark;\n"
                                       "    --paper: #222821; --ink: #e6e8db; --muted: #b9bead;\n"
                                       "    --rule: #545e4f; --shade: #30382e; --link: #b5d0ae;\n"
                                       "}";

// Starts from the light values and replaces them with the dark ones when the viewer prefers a dark
// scheme.
constexpr std::string_view automaticTheme = ":root {\n"
                                            "    color-scheme: light dark;\n"
                                            "    --paper: #f5f1e4; --ink: #30382f; --muted: #646c5c;\n"
                                            "    --rule: #c9c8b7; --shade: #eae7da; --link: #35593e;\n"
                                            "}\n"
                                            "@media (prefers-color-scheme: dark) {\n"
                                            "    :root {\n"
                                            "        --paper: #222821; --ink: #e6e8db; --muted: #b9bead;\n"
                                            "        --rule: #545e4f; --shade: #30382e; --link: #b5d0ae;\n"
                                            "    }\n"
                                            "}";

// Begins with a line break because the theme blocks end without one. It ends by opening body and
// main, which pageTail closes.
constexpr std::string_view styleSheet
    = "\n"
      "body {\n"
      "    margin: 0; background: var(--paper); color: var(--ink);\n"
      "    font: 17px/1.65 Georgia, serif;\n"
      "}\n"
      "main { box-sizing: border-box; max-width: 49rem; margin: auto; padding: 2.7rem clamp(1rem, 7vw, "
      "4rem); }\n"
      "main > :first-child { margin-top: 0; }\n"
      "main > :last-child { margin-bottom: 0; }\n"
      "h1, h2, h3, h4, h5, h6 { line-height: 1.22; margin: 1.4em 0 0.5em; }\n"
      "h1 { font-size: 2.15em; } h2 { font-size: 1.55em; }\n"
      "p, ul, ol, pre, blockquote, .table-scroll { margin: 0 0 1em; }\n"
      "ul, ol { padding-inline-start: 1.55em; }\n"
      "li > ul, li > ol { margin-block: 0.2em 0; }\n"
      "li + li { margin-top: 0.15em; }\n"
      "img { max-inline-size: 100%; block-size: auto; vertical-align: middle; }\n"
      "a { color: var(--link); text-underline-offset: 0.17em; }\n"
      "blockquote { padding-inline-start: 1em; border-inline-start: 3px solid var(--rule); color: "
      "var(--muted); }\n"
      "blockquote > :last-child { margin-bottom: 0; }\n"
      "hr { border: 0; border-top: 1px solid var(--rule); margin: 1.9em 0; }\n"
      "code { font: 0.84em ui-monospace, Menlo, monospace; background: var(--shade); padding: 0.17em 0.3em; "
      "border-radius: 3px; }\n"
      "kbd { font: 0.8em ui-monospace, Menlo, monospace; background: var(--shade); border: 1px solid "
      "var(--rule); "
      "border-bottom-width: 2px; border-radius: 4px; padding: 0.1em 0.38em; }\n"
      "mark { background: color-mix(in srgb, #e5c64b 45%, var(--paper)); color: var(--ink); padding: 0.05em "
      "0.2em; "
      "border-radius: 2px; }\n"
      "pre { background: var(--shade); padding: 1em; overflow: auto; border-radius: 5px; }\n"
      "pre code { background: none; padding: 0; }\n"
      ".table-scroll { overflow-x: auto; }\n"
      "table { border-collapse: collapse; }\n"
      ".footnotes { margin-top: 2em; border-block-start: 1px solid var(--rule); padding-top: 1.2em; "
      "font-size: 0.9em; }\n"
      "th, td { padding: 0.35em 0.7em; border: 1px solid var(--rule); }\n"
      "th { background: var(--shade); }\n"
      "li.task { list-style: none; }\n"
      "input[type=\"checkbox\"] { accent-color: var(--link); width: 0.95em; height: 0.95em; "
      "vertical-align: -0.08em; margin-inline-end: 0.38em; }\n"
      "li.task > input:first-child, li.task > p:first-child > input:first-child { margin-inline: -1.5em "
      "0.3em; }\n"
      "p, li, a, td { overflow-wrap: anywhere; }\n"
      "@media print {\n"
      "    * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }\n"
      "    @page { margin: 14mm; }\n"
      "    body { background: var(--paper); color: var(--ink); }\n"
      "    main { max-width: none; padding: 0; }\n"
      "    pre { white-space: pre-wrap; overflow-wrap: anywhere; }\n"
      "}\n"
      "</style>\n"
      "</head>\n"
      "<body><main>";

constexpr std::string_view pageTail = "</main></body>\n</html>";

// Any value other than light or dark, automatic included, leaves the switch and gets the automatic
// block.
std::string_view themeBlock(MarkdownHTML::ColorTheme theme)
{
    switch (theme) {
    case MarkdownHTML::ColorTheme::light:
        return lightTheme;
    case MarkdownHTML::ColorTheme::dark:
        return darkTheme;
    case MarkdownHTML::ColorTheme::automatic:
        break;
    }
    return automaticTheme;
}

void append(QByteArray &out, std::string_view text)
{
    // A string_view need not end in a null character, so its size is passed explicitly.
    out.append(text.data(), qsizetype(text.size()));
}

struct PreparedTree {
    // Holds one slug per heading node, in the order the walk meets them. appendBody gives them to
    // the rendered heading tags in that same order, so the nth slug goes on the nth heading tag.
    std::vector<QByteArray> slugs; // UTF-8, in document order
};

// The lines (numbered from 1, as cmark-gfm numbers them) on which `marker` occurs, in order.
std::vector<int> linesWith(QByteArrayView utf8, std::string_view marker)
{
    std::vector<int> lines;
    const char *const end = utf8.data() + utf8.size();
    const char *counted = utf8.data();
    int line = 1;
    // memchr jumps to each occurrence of the marker's first character, a full comparison follows,
    // and ++at resumes the search just past that candidate.
    for (const char *at = utf8.data();
         (at = static_cast<const char *>(std::memchr(at, marker.front(), size_t(end - at)))); ++at) {
        if (size_t(end - at) < marker.size() || std::memcmp(at, marker.data(), marker.size()) != 0)
            continue;
        line += int(std::count(counted, at, '\n'));
        counted = at;
        if (lines.empty() || lines.back() != line)
            lines.push_back(line);
    }
    return lines;
}

// Which paragraphs and headings may hold a picture to embed or a permitted tag: those spanning a
// line with "![" (when pictures are embedded) or "<". The others need not be walked into, which
// for a long document saves a good part of the walk over the tree.
class InlineWork {
public:
    InlineWork(QByteArrayView utf8, bool pictures)
    {
        // With carriage returns the line numbers are not worked out here: every block is walked.
        if (std::memchr(utf8.data(), '\r', size_t(utf8.size())))
            return;
        std::vector<int> tags = linesWith(utf8, "<");
        std::vector<int> images = pictures ? linesWith(utf8, "![") : std::vector<int>();
        // Both inputs are sorted, so merging keeps m_lines sorted for the binary search in
        // mayBeIn. A line found by both scans appears twice, which the search tolerates.
        m_lines.emplace();
        std::merge(tags.begin(), tags.end(), images.begin(), images.end(), std::back_inserter(*m_lines));
    }

    bool mayBeIn(cmark_node *block) const
    {
        if (!m_lines)
            return true;
        const auto first
            = std::lower_bound(m_lines->begin(), m_lines->end(), cmark_node_get_start_line(block));
        return first != m_lines->end() && *first <= cmark_node_get_end_line(block);
    }

private:
    // Empty when line numbers cannot be trusted, in which case every block is walked.
    std::optional<std::vector<int>> m_lines;
};

// One walk over the tree: embeds local pictures, lets the permitted inline tags through and
// collects the heading anchors in document order.
PreparedTree prepareTree(
    cmark_node *root, QByteArrayView utf8, const QUrl &documentUrl, const QList<ScopedImageAccess> &grants)
{
    PreparedTree prepared;
    // Lines with pictures count only for a local document, the only case in which pictures are
    // embedded.
    const InlineWork inlineWork(utf8, documentUrl.isLocalFile());
    std::optional<MarkdownImages> images; // created on the first picture
    MarkdownHTML::UniqueSlugs slugs;
    // Permitted tags are only recorded during the walk and replaced after it, so the tree is not
    // changed while the iterator runs over it.
    std::vector<std::pair<cmark_node *, QByteArray>> permitted;

    cmark_iter *iter = cmark_iter_new(root);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        if (event != CMARK_EVENT_ENTER)
            continue;
        cmark_node *node = cmark_iter_get_node(iter);
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_IMAGE: {
            // In a document that is not a local file, pictures keep their URLs.
            if (!documentUrl.isLocalFile())
                break;
            if (!images)
                images.emplace(documentUrl, grants);
            const char *url = cmark_node_get_url(node);
            if (!url || !*url)
                break;
            // A reference that does not resolve, cannot be read or does not fit the budget keeps
            // its original URL.
            if (const std::optional<QUrl> file = images->localUrl(QString::fromUtf8(url))) {
                if (const std::optional<MarkdownImages::Raster> raster = images->localRaster(*file))
                    cmark_node_set_url(node, raster->dataUrl().constData());
            }
            break;
        }
        case CMARK_NODE_HTML_INLINE: {
            const char *literal = cmark_node_get_literal(node);
            const size_t length = literal ? std::strlen(literal) : 0;
            // The longest permitted tag, "</mark>", has seven characters, so a longer literal
            // cannot match and is neither copied nor lowered.
            if (length == 0 || length > 7)
                break;
            const QByteArray lowered = QByteArray(literal, qsizetype(length)).toLower();
            // The whole lowered literal must equal an entry, so "<KBD>" passes and "<kbd title=x>"
            // does not.
            if (MarkdownHTML::inlineHTML().contains(lowered))
                permitted.emplace_back(node, lowered);
            break;
        }
        case CMARK_NODE_HEADING:
            // The slug is claimed even when the heading is skipped next, so there is still one
            // slug per heading, in step with the rendered heading tags.
            prepared.slugs.push_back(slugs.claim(MarkdownHTML::headingSlug(node)).toUtf8());
            if (!inlineWork.mayBeIn(node))
                cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
            break;
        case CMARK_NODE_PARAGRAPH:
            if (!inlineWork.mayBeIn(node))
                cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
            break;
        default:
            break;
        }
    }
    cmark_iter_free(iter);

    for (const auto &[node, literal] : permitted) {
        // When no custom node is made, the raw node stays where it is.
        cmark_node *tag = MarkdownParser::newNode(node, CMARK_NODE_CUSTOM_INLINE);
        if (!tag)
            continue;
        cmark_node_set_on_enter(tag, literal.constData());
        // On success the detached raw node is freed; otherwise the unused custom node is, so
        // neither is left behind.
        if (cmark_node_replace(node, tag))
            cmark_node_free(node);
        else
            cmark_node_free(tag);
    }
    return prepared;
}

bool startsWith(const char *at, const char *end, std::string_view text)
{
    // Checks the remaining length before comparing, so the comparison does not read past end.
    return size_t(end - at) >= text.size() && std::memcmp(at, text.data(), text.size()) == 0;
}

// A task item is recognised only when the check box directly follows the item's opening tag.
constexpr std::string_view taskItem = "<li><input type=\"checkbox\"";
// What follows the check box of a loose item: a space, a line break and the opening of its first
// paragraph.
constexpr std::string_view looseItemText = " \n<p>";

// Writes the rendered body into the page in one pass: heading tags get their anchors, tables
// their scrolling container and task items a class, since the engine cannot select an item by
// its check box. A loose task item's check box moves into its first paragraph, beside the text
// it belongs to.
void appendBody(QByteArray &page, const char *html, size_t length, const std::vector<QByteArray> &slugs)
{
    const char *at = html;
    const char *end = html + length;
    // Marks the start of text not yet written to the page; each rewrite first writes everything
    // from copied up to at.
    const char *copied = html;
    size_t nextSlug = 0;
    while (at < end) {
        at = static_cast<const char *>(std::memchr(at, '<', size_t(end - at)));
        if (!at)
            break;
        // Only a bare opening tag such as "<h2>" matches, since a closing tag has '/' after '<'.
        // The id goes in before the '>', so "<h2>Intro" becomes "<h2 id="intro">Intro", and
        // copying resumes at the '>'.
        if (end - at >= 4 && at[1] == 'h' && at[2] >= '1' && at[2] <= '6' && at[3] == '>') {
            // A heading tag beyond the collected slugs is copied without an id.
            if (nextSlug < slugs.size()) {
                page.append(copied, at + 3 - copied);
                page.append(" id=\"", 5);
                page.append(slugs[nextSlug++]);
                page.append('"');
                copied = at + 3;
            }
            at += 4;
        } else if (at[1] == 'l' && startsWith(at, end, taskItem)) {
            page.append(copied, at - copied);
            page.append("<li class=\"task\">");
            const char *box = at + 4;
            const char *boxEnd = static_cast<const char *>(std::memchr(box, '>', size_t(end - box)));
            // Without a closing '>', the rest of the body is taken as the check box.
            if (!boxEnd)
                boxEnd = end - 1;
            ++boxEnd;
            at = boxEnd;
            if (startsWith(at, end, looseItemText)) {
                page.append("\n<p>");
                page.append(box, boxEnd - box);
                page.append(' ');
                at += looseItemText.size();
            } else {
                page.append(box, boxEnd - box);
            }
            copied = at;
        } else if (startsWith(at, end, "<table>")) {
            page.append(copied, at - copied);
            page.append("<div class=\"table-scroll\"><table>");
            at += 7;
            copied = at;
        } else if (startsWith(at, end, "</table>")) {
            page.append(copied, at - copied);
            page.append("</table></div>");
            at += 8;
            copied = at;
        } else {
            ++at;
        }
    }
    // Writes whatever follows the last rewrite.
    page.append(copied, end - copied);
}

bool isSlugCharacter(char32_t c)
{
    // Keeps '-' and '_' as well as the characters isWordCharacter accepts.
    return c == U'-' || c == U'_' || isWordCharacter(c);
}

bool isBlank(char32_t c)
{
    return QChar::isSpace(c) || c == U'\u2028' || c == U'\u2029';
}

} // namespace

const QSet<QByteArray> &MarkdownHTML::inlineHTML()
{
    static const QSet<QByteArray> tags = {"<br>", "<br/>", "<br />", "<kbd>", "</kbd>", "<sub>", "</sub>",
        "<sup>", "</sup>", "<mark>", "</mark>", "<u>", "</u>"};
    return tags;
}

QString MarkdownHTML::headingSlug(cmark_node *heading)
{
    const QString lowered = MarkdownOutline::plainText(heading).toLower();
    // Every white-space character lies in the basic plane, so trimming by code unit is exact.
    qsizetype first = 0;
    qsizetype last = lowered.size();
    while (first < last && isBlank(lowered.at(first).unicode()))
        ++first;
    while (last > first && isBlank(lowered.at(last - 1).unicode()))
        --last;

    QString slug;
    slug.reserve(last - first);
    for (qsizetype i = first; i < last;) {
        char32_t c = lowered.at(i).unicode();
        qsizetype width = 1;
        // A surrogate pair is read as one code point, so a character outside the basic plane is
        // tested and kept whole.
        if (lowered.at(i).isHighSurrogate() && i + 1 < last && lowered.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(lowered.at(i), lowered.at(i + 1));
            width = 2;
        }
        // Other characters are dropped, and each blank that is not a slug character becomes '-',
        // so two blanks in a row give "--".
        if (isSlugCharacter(c))
            slug.append(QStringView(lowered).sliced(i, width));
        else if (isBlank(c))
            slug.append(QLatin1Char('-'));
        i += width;
    }
    // A heading with no kept character gets the base "heading", which claim then makes unique like
    // any other.
    return slug.isEmpty() ? QStringLiteral("heading") : slug;
}

QString MarkdownHTML::UniqueSlugs::claim(const QString &base)
{
    // m_counts holds the next suffix to try for each base, so a repeated base does not start again
    // from 1. Example: after "intro" and a heading whose base is "intro-1", a second "intro" tries
    // "intro-1", finds it taken and gets "intro-2", leaving the count for "intro" at 3.
    int count = m_counts.value(base, 0);
    QString candidate = count > 0 ? base + QLatin1Char('-') + QString::number(count) : base;
    for (;;) {
        const bool inserted = !m_used.contains(candidate);
        if (inserted)
            m_used.insert(candidate);
        ++count;
        if (inserted)
            break;
        candidate = base + QLatin1Char('-') + QString::number(count);
    }
    m_counts.insert(base, count);
    return candidate;
}

QByteArray MarkdownHTML::renderUtf8(const QString &markdown, const QUrl &documentUrl, ColorTheme theme,
    const QList<ScopedImageAccess> &grants)
{
    const std::string_view themeText = themeBlock(theme);
    QByteArray page;
    // Writes the fixed start of the page once the body size is known. The extra eighth is room for
    // the ids and wrappers that appendBody adds, so an 8000-byte body reserves 1000 more bytes.
    const auto bodyFits = [&](size_t bodyLength) {
        page.reserve(qsizetype(pageHead.size() + themeText.size() + styleSheet.size() + bodyLength
            + bodyLength / 8 + pageTail.size()));
        append(page, pageHead);
        append(page, themeText);
        append(page, styleSheet);
    };

    const QByteArray utf8 = markdown.toUtf8();
    const bool rendered
        = MarkdownParser::withDocument(QByteArrayView(utf8), [&](cmark_node *root, cmark_parser *parser) {
              // The tree is prepared before rendering because the renderer must output the changed
              // picture URLs and the custom tag nodes.
              const PreparedTree prepared = prepareTree(root, QByteArrayView(utf8), documentUrl, grants);
              const MarkdownParser::RenderedHTML html = MarkdownParser::renderHTML(root, parser);
              if (!html)
                  return false;
              const size_t length = std::strlen(html.get());
              bodyFits(length);
              appendBody(page, html.get(), length, prepared.slugs);
              return true;
          }).value_or(false);
    // When the render did not succeed, the page still gets its head, an empty body and its tail.
    if (!rendered)
        bodyFits(0);
    append(page, pageTail);
    return page;
}

QString MarkdownHTML::render(const QString &markdown, const QUrl &documentUrl, ColorTheme theme,
    const QList<ScopedImageAccess> &grants)
{
    // Renders as UTF-8 and converts once, at the end.
    return QString::fromUtf8(renderUtf8(markdown, documentUrl, theme, grants));
}
