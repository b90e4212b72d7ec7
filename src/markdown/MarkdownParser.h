#pragma once

#include <QByteArrayView>
#include <QString>

#include <cmark-gfm.h>

class MarkdownArena;

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

/// The one place that configures cmark-gfm. Every consumer (the HTML page, the outline, the paper
/// markup, the table commands) parses through `withDocument`, so they all see the same syntax:
/// source positions, footnotes, double-tilde strikethrough and the "table", "strikethrough",
/// "autolink" and "tasklist" extensions.
///
/// Parsing is bounded, for hostile input only: a document whose tables would cost far more than
/// their size (thousands of columns, or short rows that the parser pads to the header's width) is
/// parsed without the table extension; a paragraph packed with so many links and emphasis marks
/// that linking them would take quadratic time keeps its links as plain text; and a parse whose
/// memory outgrows its input by a wide margin is given up and yields no document.
class MarkdownParser {
public:
    static constexpr int parseOptions
        = CMARK_OPT_SOURCEPOS | CMARK_OPT_FOOTNOTES | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE;
    static constexpr int renderOptions = CMARK_OPT_FOOTNOTES | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE;

    /// Parses `utf8` and calls `body(root, parser)`; returns its result, or nothing when no
    /// document could be parsed. Root and parser are freed when `body` returns: do not keep them.
    template<typename Body>
    static auto withDocument(QByteArrayView utf8, Body &&body)
        -> std::optional<std::invoke_result_t<Body, cmark_node *, cmark_parser *>>
    {
        Document document;
        parse(utf8, document);
        if (!document.root)
            return std::nullopt;
        return std::forward<Body>(body)(document.root, document.parser);
    }

    template<typename Body> static auto withDocument(const QString &text, Body &&body)
    {
        const QByteArray utf8 = text.toUtf8();
        return withDocument(QByteArrayView(utf8), std::forward<Body>(body));
    }

    struct FreeRendered {
        cmark_mem *allocator = nullptr;
        void operator()(char *html) const;
    };
    using RenderedHTML = std::unique_ptr<char, FreeRendered>;

    /// cmark-gfm's HTML for a tree from `withDocument`, with the render options and the parser's
    /// extensions; null when rendering fails.
    static RenderedHTML renderHTML(cmark_node *root, cmark_parser *parser);

    /// A new node for the tree that `anyNode` belongs to; cmark-gfm links only nodes that share
    /// an allocator. The tree frees it once it is linked in; otherwise free it with
    /// cmark_node_free().
    static cmark_node *newNode(cmark_node *anyNode, cmark_node_type type);

    /// Whether `utf8`, and any part of it parsed alone, is parsed with the table extension: what a
    /// text's tables may cost grows with its size, so only tables cheap for any size say so.
    static bool tablesAffordableInAnyPart(QByteArrayView utf8);

    /// Registers the core extensions once per process; `withDocument` calls it itself.
    static void ensureRegistered();

private:
    struct Document {
        cmark_parser *parser = nullptr;
        cmark_node *root = nullptr;
        std::unique_ptr<MarkdownArena> arena;

        Document();
        Document(const Document &) = delete;
        Document &operator=(const Document &) = delete;
        ~Document();
    };

    static void parse(QByteArrayView utf8, Document &document);
};
