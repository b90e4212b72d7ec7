#pragma once

#include <cmark-gfm.h>

#include <csetjmp>
#include <cstddef>
#include <vector>

/// The memory of one parsed document. cmark-gfm allocates every node, buffer and list of a
/// document through the allocator this hands out: small blocks come from slabs that a thread
/// recycles and are reused by size class, large ones get a block of their own, and the whole
/// document goes at once with the arena. That is faster than the system allocator for the many
/// small blocks of a parse and spares walking the tree to free it; and it lets a parse that grows
/// past its limit be abandoned mid-way: with an escape set, running out jumps there.
///
/// Each thread has a few allocator slots, so documents parsed inside another document's callback
/// keep their memory apart; beyond them an arena falls back to cmark-gfm's own allocator and
/// owns nothing.
class MarkdownArena {
public:
    explicit MarkdownArena(size_t limit);
    ~MarkdownArena();
    MarkdownArena(const MarkdownArena &) = delete;
    MarkdownArena &operator=(const MarkdownArena &) = delete;

    cmark_mem *allocator() const { return m_allocator; }
    /// Whether the document's memory lives here (and goes with the arena).
    bool ownsMemory() const { return m_slot >= 0; }

    /// While set, taking memory past the limit jumps to `escape` instead.
    void setEscape(std::jmp_buf *escape) { m_escape = escape; }
    /// Drops every block handed out so far.
    void releaseAll();

    /// The tree parsed into this arena, so nodes made for it can share its allocator.
    void setRoot(cmark_node *root) { m_root = root; }
    /// The allocator of the tree whose root is `root`; cmark-gfm's own when no arena has it.
    static cmark_mem *allocatorFor(cmark_node *root);
    /// Frees a block that `allocator` handed out.
    static void freeBlock(cmark_mem *allocator, void *block);

    void *allocate(size_t size);
    void *reallocate(void *block, size_t size);
    void release(void *block);

private:
    void charge(size_t bytes);

    int m_slot = -1;
    cmark_mem *m_allocator = nullptr;
    size_t m_limit;
    size_t m_reserved = 0;
    std::jmp_buf *m_escape = nullptr;
    std::vector<char *> m_slabs;
    std::vector<char *> m_ownSlabs;
    std::vector<void *> m_freeLists; // per size class, linked through the free blocks
    char *m_cursor = nullptr;
    char *m_end = nullptr;
    cmark_node *m_root = nullptr;
};
