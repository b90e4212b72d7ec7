/*
 * A cmark-gfm allocator that serves a parse from slabs owned by one `MarkdownArena`, so the whole
 * tree can be dropped at once and its growth can be capped. `cmark_mem` holds only function
 * pointers, so eight thread-local slots each get their own calloc/realloc/free triple, and an
 * arena claims a free slot when constructed. Every block is preceded by a 16-byte header recording
 * its requested size, its kind and its size class, which is how realloc and free decide where a
 * block came from. Memory is charged against the limit per slab or large block, and an overrun
 * jumps out through the escape set by the caller.
 */
#include "MarkdownArena.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Where a block came from, kept in its header.
enum Kind : uint32_t {
    small, // carved from a shared slab; reused through its size class's free list
    own, // a slab of its own (large buffers), grown with realloc
    heap, // the system allocator, when no arena was active
    released // a freed block of its own slab, waiting for the arena to go
};

// The header is 16 bytes, so the block after it keeps the 16-byte alignment of its slab position,
// and every slot length (header plus a multiple of 16) preserves it.
struct alignas(16) Header {
    size_t size; // requested size
    uint32_t kind;
    uint32_t sizeClass;
};

constexpr size_t slotCount = 8;
constexpr size_t slabSize = size_t(1) << 20;
// Small blocks come in classes of 16 bytes up to 1 KiB, then in powers of two.
constexpr size_t linearLimit = 1024;
constexpr size_t smallLimit = size_t(64) << 10;
constexpr size_t classCount = linearLimit / 16 + 7; // 16 … 1024, then 2 KiB … 64 KiB
// Slabs are recycled within a thread: fresh pages from the system cost a page fault each.
constexpr size_t keptSlabs = 32;

// Slots are per thread: an arena is found only by allocations made on the thread that created it.
thread_local std::array<MarkdownArena *, slotCount> slots {};

struct SlabCache {
    std::vector<char *> slabs;
    ~SlabCache()
    {
        for (char *slab : slabs)
            std::free(slab);
    }
};
thread_local SlabCache spareSlabs;

size_t classOf(size_t size)
{
    // For example, 100 bytes fall in class 6 (capacity 112) and 3000 bytes in class 65 (capacity
    // 4096); a zero-byte request uses class 0.
    if (size <= linearLimit)
        return size == 0 ? 0 : (size - 1) / 16;
    size_t capacity = linearLimit * 2;
    size_t index = linearLimit / 16;
    while (capacity < size) {
        capacity *= 2;
        ++index;
    }
    return index;
}

size_t classCapacity(size_t sizeClass)
{
    if (sizeClass < linearLimit / 16)
        return (sizeClass + 1) * 16;
    return linearLimit << (sizeClass - linearLimit / 16 + 1);
}

Header *headerOf(void *block)
{
    return static_cast<Header *>(block) - 1;
}

void *heapAllocate(size_t size)
{
    // Zeroed memory, as cmark-gfm's calloc entry point promises.
    auto *header = static_cast<Header *>(std::calloc(1, sizeof(Header) + size));
    if (!header)
        std::abort(); // as cmark-gfm's own allocator does
    header->size = size;
    header->kind = heap;
    return header + 1;
}

template<size_t slot> void *slotCalloc(size_t count, size_t size)
{
    // Requests above a quarter of the address range abort, so `count * size` and the added header
    // cannot wrap.
    if (size != 0 && count > (SIZE_MAX / 4) / size)
        std::abort();
    MarkdownArena *arena = slots[slot];
    return arena ? arena->allocate(count * size) : heapAllocate(count * size);
}

template<size_t slot> void *slotRealloc(void *block, size_t size)
{
    // Heap blocks are resized by the system allocator whichever arena holds the slot, since no
    // slab contains them.
    if (block && headerOf(block)->kind == heap) {
        auto *header = static_cast<Header *>(std::realloc(headerOf(block), sizeof(Header) + size));
        if (!header)
            std::abort();
        header->size = size;
        return header + 1;
    }
    MarkdownArena *arena = slots[slot];
    if (!arena)
        return block ? nullptr : heapAllocate(size); // an arena block outliving its arena: a caller's fault
    return arena->reallocate(block, size);
}

template<size_t slot> void slotFree(void *block)
{
    if (!block)
        return;
    if (headerOf(block)->kind == heap) {
        std::free(headerOf(block));
        return;
    }
    // A non-heap block with no arena in its slot is left untouched.
    if (MarkdownArena *arena = slots[slot])
        arena->release(block);
}

template<size_t... slot> std::array<cmark_mem, slotCount> makeAllocators(std::index_sequence<slot...>)
{
    // One distinct function triple per slot is the only way a call can find its arena, since
    // cmark_mem carries no context pointer.
    return {cmark_mem {slotCalloc<slot>, slotRealloc<slot>, slotFree<slot>}...};
}

std::array<cmark_mem, slotCount> allocators = makeAllocators(std::make_index_sequence<slotCount>());

} // namespace

MarkdownArena::MarkdownArena(size_t limit)
    : m_limit(limit)
    , m_freeLists(classCount, nullptr)
{
    // The first free slot is taken; with all eight busy the arena hands out the default allocator,
    // whose allocations are never charged against the limit.
    for (size_t slot = 0; slot < slotCount; ++slot) {
        if (!slots[slot]) {
            slots[slot] = this;
            m_slot = int(slot);
            m_allocator = &allocators[slot];
            return;
        }
    }
    m_allocator = cmark_get_default_mem_allocator();
}

MarkdownArena::~MarkdownArena()
{
    releaseAll();
    if (m_slot >= 0)
        slots[size_t(m_slot)] = nullptr;
}

cmark_mem *MarkdownArena::allocatorFor(cmark_node *root)
{
    // Trees are matched by the root registered with `setRoot`; any other node, or a null root,
    // gets the default allocator.
    for (MarkdownArena *arena : slots) {
        if (arena && root && arena->m_root == root)
            return arena->m_allocator;
    }
    return cmark_get_default_mem_allocator();
}

void MarkdownArena::freeBlock(cmark_mem *allocator, void *block)
{
    allocator->free(block);
}

void MarkdownArena::releaseAll()
{
    // Up to 32 shared slabs go back to the thread's cache uncleared, as `allocate` zeroes every
    // block it hands out; large blocks are always freed.
    for (char *slab : m_slabs) {
        if (spareSlabs.slabs.size() < keptSlabs)
            spareSlabs.slabs.push_back(slab);
        else
            std::free(slab);
    }
    for (char *slab : m_ownSlabs)
        std::free(slab);
    m_slabs.clear();
    m_ownSlabs.clear();
    std::fill(m_freeLists.begin(), m_freeLists.end(), nullptr);
    m_reserved = 0;
    m_cursor = m_end = nullptr;
    m_root = nullptr;
}

void MarkdownArena::charge(size_t bytes)
{
    // The limit applies only while an escape is set, and the charge comes before the allocation,
    // so a jump never leaves a half-made block behind.
    if (m_escape && m_reserved + bytes > m_limit)
        std::longjmp(*m_escape, 1);
    m_reserved += bytes;
}

void *MarkdownArena::allocate(size_t size)
{
    // A large request gets its own zeroed allocation, tracked so `releaseAll` frees it.
    if (size > smallLimit) {
        charge(sizeof(Header) + size);
        auto *header = static_cast<Header *>(std::calloc(1, sizeof(Header) + size));
        if (!header)
            std::abort();
        m_ownSlabs.push_back(reinterpret_cast<char *>(header));
        header->size = size;
        header->kind = own;
        return header + 1;
    }
    const size_t sizeClass = classOf(size);
    Header *header = nullptr;
    // Free lists are intrusive: a freed block's first pointer-sized bytes hold the next free block
    // of its class. Only the requested size is zeroed on reuse.
    if (void *reused = m_freeLists[sizeClass]) {
        m_freeLists[sizeClass] = *static_cast<void **>(reused);
        header = headerOf(reused);
        std::memset(reused, 0, size);
    } else {
        const size_t needed = sizeof(Header) + classCapacity(sizeClass);
        // When the current slab cannot fit the slot, its tail is abandoned and a whole 1 MiB slab
        // is charged, whether from the cache or newly allocated.
        if (size_t(m_end - m_cursor) < needed || !m_cursor) {
            charge(slabSize);
            char *slab = nullptr;
            if (!spareSlabs.slabs.empty()) {
                slab = spareSlabs.slabs.back();
                spareSlabs.slabs.pop_back();
            } else if (!(slab = static_cast<char *>(std::malloc(slabSize)))) {
                std::abort();
            }
            m_slabs.push_back(slab);
            m_cursor = slab;
            m_end = slab + slabSize;
        }
        header = reinterpret_cast<Header *>(m_cursor);
        // The slot always reserves the class's full capacity, which lets `reallocate` grow a block
        // within its class in place.
        m_cursor += needed;
        std::memset(header + 1, 0, size);
    }
    header->size = size;
    header->kind = small;
    header->sizeClass = uint32_t(sizeClass);
    return header + 1;
}

void *MarkdownArena::reallocate(void *block, size_t size)
{
    if (!block)
        return allocate(size);
    Header *header = headerOf(block);
    // A 100-byte block (class 6, capacity 112) grows to 110 bytes in place; growing it to 120
    // moves it.
    if (header->kind == small && size <= classCapacity(header->sizeClass)) {
        header->size = size;
        return block;
    }
    if (header->kind == own && size > smallLimit) {
        // A large buffer grows with its slab, which the system can often extend in place.
        const auto slab = std::find(m_ownSlabs.rbegin(), m_ownSlabs.rend(), reinterpret_cast<char *>(header));
        if (slab != m_ownSlabs.rend()) {
            // Only growth is charged; shrinking leaves the reserved total as it was.
            if (size > header->size)
                charge(size - header->size);
            auto *grown = static_cast<Header *>(std::realloc(header, sizeof(Header) + size));
            if (!grown)
                std::abort();
            *slab = reinterpret_cast<char *>(grown);
            grown->size = size;
            return grown + 1;
        }
    }
    // Any other case moves the block: the new one is zeroed, keeps the smaller of the old and new
    // sizes' worth of data, and the old one is released.
    void *moved = allocate(size);
    std::memcpy(moved, block, std::min(size, header->size));
    release(block);
    return moved;
}

void MarkdownArena::release(void *block)
{
    Header *header = headerOf(block);
    // Small blocks return to their class's free list; own blocks are only marked, and blocks of
    // any other kind are ignored here.
    if (header->kind == small) {
        *static_cast<void **>(block) = m_freeLists[header->sizeClass];
        m_freeLists[header->sizeClass] = block;
    } else if (header->kind == own) {
        // Kept until the arena goes: finding it in the list costs more than the memory.
        header->kind = released;
    }
}
