/*
 * Finds every heading in a Markdown text, for an outline, by parsing it through
 * `MarkdownParser::withDocument` and walking the tree once. Each heading gets its level, its
 * display title from `plainText`, a slug made unique against the headings before it, the range of
 * its first source line and an id. A line index built from the same text turns the parser's
 * 1-based line numbers into UTF-16 ranges. When the text cannot be parsed, the list is empty.
 */
#include "MarkdownOutline.h"

#include "MarkdownHTML.h"
#include "MarkdownParser.h"
#include "MarkdownSourceLines.h"

#include <algorithm>

QList<MarkdownHeading> MarkdownOutline::headings(const QString &source)
{
    const MarkdownSourceLines lines(source);
    return MarkdownParser::withDocument(source, [&](cmark_node *root, cmark_parser *) {
        QList<MarkdownHeading> found;
        // One slug set serves the whole walk, so each heading's slug is claimed in document order
        // against all the slugs before it.
        MarkdownHTML::UniqueSlugs slugs;
        cmark_iter *iter = cmark_iter_new(root);
        cmark_event_type event;
        while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
            cmark_node *node = cmark_iter_get_node(iter);
            // The iterator reports every node twice, on enter and on exit; only enter events of
            // heading nodes count, so each heading is listed once.
            if (event != CMARK_EVENT_ENTER || cmark_node_get_type(node) != CMARK_NODE_HEADING)
                continue;
            MarkdownHeading heading;
            heading.level = std::clamp(cmark_node_get_heading_level(node), 1, 6);
            heading.title = plainText(node).trimmed();
            if (heading.title.isEmpty())
                heading.title = QStringLiteral("Untitled Heading");
            heading.slug = slugs.claim(MarkdownHTML::headingSlug(node));
            // The range is the heading's first line only; a start line outside the index yields an
            // empty range at offset 0.
            heading.range = lines.line(cmark_node_get_start_line(node)).value_or(SourceRange {});
            // Joining the slug with the line's offset gives an id that differs even between
            // headings with equal slugs, e.g. slug "intro" at offset 120 gives "intro-120".
            heading.id = heading.slug + QLatin1Char('-') + QString::number(heading.range.location);
            found.append(heading);
        }
        cmark_iter_free(iter);
        return found;
    }).value_or(QList<MarkdownHeading> {});
}

QString MarkdownOutline::plainText(cmark_node *node)
{
    // Bytes are collected as UTF-8 and converted once at the end. Only text and code literals
    // contribute; emphasis, links and other containers add nothing themselves but are walked into,
    // so "Hello `x` *there*" yields "Hello x there".
    QByteArray text;
    cmark_iter *iter = cmark_iter_new(node);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        if (event != CMARK_EVENT_ENTER)
            continue;
        cmark_node *current = cmark_iter_get_node(iter);
        switch (cmark_node_get_type(current)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
            if (const char *literal = cmark_node_get_literal(current))
                text.append(literal);
            break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            text.append(' ');
            break;
        default:
            break;
        }
    }
    cmark_iter_free(iter);
    return QString::fromUtf8(text);
}
