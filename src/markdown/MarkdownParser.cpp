#include "MarkdownParser.h"

#include "private/MarkdownTableCost.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <mutex>
#include <string_view>

// Every block cmark-gfm allocates for one document carries this header, so the document's
// memory can be counted as it grows and, when a hostile input makes it balloon, released at once
// after the parse was abandoned half-way.
struct BlockHeader {
    BlockHeader *previous;
    BlockHeader *next;
    MarkdownParser::Budget *budget;
    size_t size;
};
static_assert(sizeof(BlockHeader) % alignof(std::max_align_t) == 0);

struct MarkdownParser::Budget {
    BlockHeader blocks {&blocks, &blocks, this, 0}; // sentinel of a circular list
    size_t live = 0;
    size_t limit = 0;
    std::jmp_buf *escape = nullptr; // set while feeding and finishing
    Budget *outer = nullptr;

    bool isEmpty() const { return blocks.next == &blocks; }
    void link(BlockHeader *block)
    {
        block->budget = this;
        block->previous = &blocks;
        block->next = blocks.next;
        blocks.next->previous = block;
        blocks.next = block;
        live += block->size;
    }
    void unlink(BlockHeader *block)
    {
        block->previous->next = block->next;
        block->next->previous = block->previous;
        live -= block->size;
    }
    void releaseAll()
    {
        while (!isEmpty()) {
            BlockHeader *block = blocks.next;
            unlink(block);
            std::free(block);
        }
    }
};

namespace {

// cmark-gfm 0.29.0.gfm.6 switches the extensions' special characters on in a process-wide table
// at the start of cmark_parser_finish() and off again at its end, so two parsers finishing at
// once can strip each other's strikethrough, autolinks and table pipes. Finishing is therefore
// serialised; block parsing and rendering still run in parallel.
std::mutex finishMutex;

constexpr const char *extensionNames[] = {"table", "strikethrough", "autolink", "tasklist"};

// A document may use this much memory beyond a generous multiple of its size. Dense but honest
// Markdown stays far below; reference links expanded a hundred thousand times do not.
constexpr size_t baseAllowance = size_t(64) << 20;
constexpr size_t allowancePerByte = 256;

thread_local MarkdownParser::Budget *activeBudget = nullptr;

BlockHeader *headerOf(void *pointer)
{
    return static_cast<BlockHeader *>(pointer) - 1;
}

void *allocate(size_t size)
{
    MarkdownParser::Budget *budget = activeBudget;
    if (budget && budget->escape && budget->live + size > budget->limit)
        std::longjmp(*budget->escape, 1);
    auto *block = static_cast<BlockHeader *>(std::calloc(1, sizeof(BlockHeader) + size));
    if (!block)
        std::abort(); // as cmark-gfm's own allocator does
    block->size = size;
    if (budget) {
        budget->link(block);
    } else {
        block->budget = nullptr;
        block->previous = block->next = block;
    }
    return block + 1;
}

void *budgetCalloc(size_t count, size_t size)
{
    if (size != 0 && count > (SIZE_MAX - sizeof(BlockHeader)) / size)
        std::abort();
    return allocate(count * size);
}

void budgetFree(void *pointer)
{
    if (!pointer)
        return;
    BlockHeader *block = headerOf(pointer);
    if (block->budget)
        block->budget->unlink(block);
    std::free(block);
}

void *budgetRealloc(void *pointer, size_t size)
{
    if (!pointer)
        return allocate(size);
    BlockHeader *old = headerOf(pointer);
    MarkdownParser::Budget *budget = old->budget;
    if (budget && budget->escape && size > old->size && budget->live + (size - old->size) > budget->limit)
        std::longjmp(*budget->escape, 1);
    if (budget)
        budget->unlink(old);
    auto *block = static_cast<BlockHeader *>(std::realloc(old, sizeof(BlockHeader) + size));
    if (!block)
        std::abort();
    block->size = size;
    if (budget)
        budget->link(block);
    return block + 1;
}

cmark_mem budgetAllocator = {budgetCalloc, budgetRealloc, budgetFree};

// Feeds and finishes the parse; false when the budget ran out, in which case every block of the
// document has been released. Only trivially destructible locals live here, because running
// out leaves this frame by longjmp.
bool feedAndFinish(
    cmark_parser *parser, const char *data, size_t size, MarkdownParser::Budget &budget, cmark_node **root)
{
    std::jmp_buf escape;
    volatile bool finishing = false;
    if (setjmp(escape) != 0) {
        budget.escape = nullptr;
        if (finishing) {
            // The jump skipped the end of cmark_parser_finish(), which switches the special
            // characters off again.
            cmark_manage_extensions_special_characters(parser, 0);
            finishMutex.unlock();
        }
        budget.releaseAll();
        return false;
    }
    budget.escape = &escape;
    cmark_parser_feed(parser, data, size);
    finishMutex.lock();
    finishing = true;
    *root = cmark_parser_finish(parser);
    finishing = false;
    finishMutex.unlock();
    budget.escape = nullptr;
    return true;
}

} // namespace

MarkdownParser::Document::Document()
    : budget(std::make_unique<Budget>())
{
    budget->outer = activeBudget;
    activeBudget = budget.get();
}

MarkdownParser::Document::~Document()
{
    if (root)
        cmark_node_free(root);
    if (parser)
        cmark_parser_free(parser);
    activeBudget = budget->outer;
    // A block still listed belongs to something that outlived its document; its header keeps
    // pointing here, so the bookkeeping must stay valid.
    if (!budget->isEmpty())
        (void)budget.release();
}

void MarkdownParser::FreeRendered::operator()(char *html) const
{
    budgetFree(html);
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
    document.budget->limit = baseAllowance + allowancePerByte * size;

    bool tables = MarkdownTableCost::isAffordable(utf8);
    for (;;) {
        document.parser = cmark_parser_new_with_mem(parseOptions, &budgetAllocator);
        if (!document.parser)
            return;
        for (const char *name : extensionNames) {
            if (!tables && std::string_view(name) == "table")
                continue;
            if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
                cmark_parser_attach_syntax_extension(document.parser, extension);
        }
        if (feedAndFinish(document.parser, utf8.data(), size, *document.budget, &document.root))
            return;
        document.parser = nullptr; // released with the rest of the document's blocks
        document.root = nullptr;
        if (!tables)
            return;
        tables = false; // tables are the one construct known to balloon: try without them
    }
}

MarkdownParser::RenderedHTML MarkdownParser::renderHTML(cmark_node *root, cmark_parser *parser)
{
    return RenderedHTML(cmark_render_html_with_mem(
        root, renderOptions, cmark_parser_get_syntax_extensions(parser), &budgetAllocator));
}

cmark_node *MarkdownParser::newNode(cmark_node_type type)
{
    return cmark_node_new_with_mem(type, &budgetAllocator);
}
