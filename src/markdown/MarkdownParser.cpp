#include "MarkdownParser.h"

#include "private/MarkdownArena.h"
#include "private/MarkdownBracketGuard.h"
#include "private/MarkdownTableCost.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>

#include <csetjmp>
#include <mutex>
#include <string_view>

namespace {

// cmark-gfm 0.29.0.gfm.6 switches the extensions' special characters on in a process-wide table
// at the start of cmark_parser_finish() and off again at its end, so two parsers finishing at
// once can strip each other's strikethrough, autolinks and table pipes. Finishing is therefore
// serialised; block parsing and rendering still run in parallel.
std::mutex finishMutex;

constexpr const char *extensionNames[] = {"table", "strikethrough", "autolink", "tasklist"};

// A document may take this much memory beyond a generous multiple of its size. Dense but honest
// Markdown stays far below; a reference link expanded a hundred thousand times does not.
constexpr size_t baseAllowance = size_t(64) << 20;
constexpr size_t allowancePerByte = 256;

// Feeds and finishes the parse; false when the arena ran out, in which case it has dropped
// everything. Only trivially destructible locals live here, because running out leaves this
// frame by longjmp.
bool feedAndFinish(
    cmark_parser *parser, const char *data, size_t size, MarkdownArena &arena, cmark_node **root)
{
    std::jmp_buf escape;
    volatile bool finishing = false;
    if (setjmp(escape) != 0) {
        arena.setEscape(nullptr);
        if (finishing) {
            // The jump skipped the end of cmark_parser_finish(), which switches the special
            // characters off again.
            cmark_manage_extensions_special_characters(parser, 0);
            finishMutex.unlock();
        }
        arena.releaseAll();
        return false;
    }
    if (arena.ownsMemory())
        arena.setEscape(&escape);
    cmark_parser_feed(parser, data, size);
    finishMutex.lock();
    finishing = true;
    *root = cmark_parser_finish(parser);
    finishing = false;
    finishMutex.unlock();
    arena.setEscape(nullptr);
    return true;
}

} // namespace

MarkdownParser::Document::Document() = default;

MarkdownParser::Document::~Document()
{
    // An arena takes the whole document with it; walking the tree to free it would only cost.
    if (arena && arena->ownsMemory())
        return;
    if (root)
        cmark_node_free(root);
    if (parser)
        cmark_parser_free(parser);
}

void MarkdownParser::FreeRendered::operator()(char *html) const
{
    MarkdownArena::freeBlock(allocator, html);
}

void MarkdownParser::ensureRegistered()
{
    static std::once_flag once;
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

void MarkdownParser::parse(QByteArrayView utf8, Document &document)
{
    ensureRegistered();
    const size_t size = size_t(utf8.size());
    document.arena = std::make_unique<MarkdownArena>(baseAllowance + allowancePerByte * size);

    const std::optional<MarkdownBracketGuard::Masked> masked = MarkdownBracketGuard::mask(utf8);
    const QByteArrayView text = masked ? QByteArrayView(masked->text) : utf8;
    bool tables = MarkdownTableCost::isAffordable(utf8);
    for (;;) {
        document.parser = cmark_parser_new_with_mem(parseOptions, document.arena->allocator());
        if (!document.parser)
            return;
        for (const char *name : extensionNames) {
            if (!tables && std::string_view(name) == "table")
                continue;
            if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
                cmark_parser_attach_syntax_extension(document.parser, extension);
        }
        if (feedAndFinish(document.parser, text.data(), size, *document.arena, &document.root)) {
            document.arena->setRoot(document.root);
            if (masked)
                MarkdownBracketGuard::restore(document.root, masked->placeholder);
            return;
        }
        document.parser = nullptr; // dropped with the rest of the arena
        document.root = nullptr;
        if (!tables)
            return;
        tables = false; // tables are the one construct known to balloon: try without them
    }
}

bool MarkdownParser::tablesAffordableInAnyPart(QByteArrayView utf8)
{
    return MarkdownTableCost::isAffordableInAnyPart(utf8);
}

MarkdownParser::RenderedHTML MarkdownParser::renderHTML(cmark_node *root, cmark_parser *parser)
{
    // The renderer allocates through the tree's own allocator, so the page lives in its arena.
    return RenderedHTML(cmark_render_html(root, renderOptions, cmark_parser_get_syntax_extensions(parser)),
        FreeRendered {MarkdownArena::allocatorFor(root)});
}

cmark_node *MarkdownParser::newNode(cmark_node *anyNode, cmark_node_type type)
{
    cmark_node *root = anyNode;
    while (root && cmark_node_parent(root))
        root = cmark_node_parent(root);
    return cmark_node_new_with_mem(type, MarkdownArena::allocatorFor(root));
}
