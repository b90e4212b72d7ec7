#include "MarkdownBracketGuard.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Walk steps granted to every text and per byte of text; a step costs cmark-gfm some tens of
// nanoseconds, so the grant stays in the order of a few tenths of a second per megabyte.
constexpr qint64 baseCost = qint64(1) << 23;
constexpr qint64 costPerByte = 8;

struct Unit {
    qsizetype start;
    qsizetype end;
    qint64 cost;
};

// What the scan below looks at; everything else is skipped with one table look-up.
enum ByteClass : unsigned char { plain, lineEnd, emphasis, closer, pipe };

constexpr std::array<unsigned char, 256> byteClasses = [] {
    std::array<unsigned char, 256> classes {};
    classes[size_t('\n')] = lineEnd;
    classes[size_t('\r')] = lineEnd;
    classes[size_t('*')] = emphasis;
    classes[size_t('_')] = emphasis;
    classes[size_t('~')] = emphasis;
    classes[size_t(']')] = closer;
    classes[size_t('|')] = pipe;
    return classes;
}();

// One line's share of the walk, found in a single pass over its bytes.
struct LineScan {
    qsizetype end; // the content end, without the terminator
    qint64 runs = 0; // emphasis runs that open on the line
    qint64 closers = 0; // "]" on the line
    qint64 ownCost = 0; // what its closers walk over of its own runs
    bool hasPipe = false;
};

#if defined(__SSE2__)
// Whether any of the 16 bytes at `data` is one the scan looks at.
bool anyMarked(const char *data)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data));
    __m128i found = _mm_setzero_si128();
    for (const char c : {'\n', '\r', '*', '_', '~', ']', '|'})
        found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)));
    return _mm_movemask_epi8(found) != 0;
}
#endif

LineScan scanLine(const char *data, qsizetype start, qsizetype size)
{
    LineScan line {size};
    char previous = 0;
    for (qsizetype i = start; i < size;) {
#if defined(__SSE2__)
        // Prose is mostly plain letters: skip them sixteen at a time.
        if (size - i >= 16 && !anyMarked(data + i)) {
            previous = data[i + 15];
            i += 16;
            continue;
        }
#endif
        for (const qsizetype chunkEnd = std::min(size, i + 16); i < chunkEnd; ++i) {
            const char c = data[i];
            switch (byteClasses[static_cast<unsigned char>(c)]) {
            case plain:
                break;
            case lineEnd:
                line.end = i;
                return line;
            case emphasis:
                if (previous != c)
                    ++line.runs;
                break;
            case closer:
                ++line.closers;
                line.ownCost += line.runs;
                break;
            case pipe:
                line.hasPipe = true;
                break;
            }
            previous = c;
        }
    }
    return line;
}

// Whether a line opens a block of its own (and so a new run of inline text) rather than
// continuing a paragraph. A guess on the safe side: blank lines, table rows and list items each
// count.
bool opensBlock(QByteArrayView text, qsizetype start, const LineScan &line)
{
    const qsizetype end = line.end;
    qsizetype i = start;
    while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '>'))
        ++i;
    if (i == end || line.hasPipe)
        return true;
    const char c = text[i];
    const auto followedByBlank
        = [&](qsizetype at) { return at >= end || text[at] == ' ' || text[at] == '\t'; };
    if ((c == '-' || c == '+' || c == '*') && followedByBlank(i + 1))
        return true;
    if (c == '#' || c == '`' || c == '~' || c == '=')
        return true;
    if (c >= '0' && c <= '9') {
        qsizetype j = i;
        while (j < end && j - i < 9 && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j < end && (text[j] == '.' || text[j] == ')') && followedByBlank(j + 1))
            return true;
    }
    return false;
}

std::vector<Unit> units(QByteArrayView text)
{
    std::vector<Unit> found;
    Unit unit {0, 0, 0};
    qint64 pendingRuns = 0;
    const auto close = [&](qsizetype at) {
        unit.end = at;
        if (unit.cost > 0)
            found.push_back(unit);
        unit = {at, at, 0};
        pendingRuns = 0;
    };
    const char *data = text.data();
    const qsizetype size = text.size();
    for (qsizetype start = 0; start < size;) {
        const LineScan line = scanLine(data, start, size);
        qsizetype next = line.end;
        if (next < size)
            next += (data[next] == '\r' && next + 1 < size && data[next + 1] == '\n') ? 2 : 1;

        if (opensBlock(text, start, line))
            close(start);
        unit.cost += pendingRuns * line.closers + line.ownCost;
        pendingRuns += line.runs;
        start = next;
    }
    close(text.size());
    return found;
}

void restoreString(
    cmark_node *node, const char *value, char placeholder, int (*setter)(cmark_node *, const char *))
{
    if (!value || !std::strchr(value, placeholder))
        return;
    QByteArray restored(value);
    restored.replace(placeholder, '[');
    setter(node, restored.constData());
}

} // namespace

qint64 MarkdownBracketGuard::cost(QByteArrayView utf8)
{
    qint64 total = 0;
    for (const Unit &unit : units(utf8))
        total += unit.cost;
    return total;
}

std::optional<MarkdownBracketGuard::Masked> MarkdownBracketGuard::mask(QByteArrayView utf8)
{
    std::vector<Unit> found = units(utf8);
    qint64 total = 0;
    for (const Unit &unit : found)
        total += unit.cost;
    const qint64 budget = baseCost + costPerByte * qint64(utf8.size());
    if (total <= budget)
        return std::nullopt;

    char placeholder = 0;
    for (char candidate = 1; candidate < 32 && !placeholder; ++candidate) {
        if (candidate == '\t' || candidate == '\n' || candidate == '\r')
            continue;
        if (!std::memchr(utf8.data(), candidate, size_t(utf8.size())))
            placeholder = candidate;
    }
    if (!placeholder)
        return std::nullopt; // every control byte is taken: parse as written

    std::sort(found.begin(), found.end(), [](const Unit &a, const Unit &b) { return a.cost > b.cost; });
    Masked masked {utf8.toByteArray(), placeholder};
    char *data = masked.text.data();
    for (const Unit &unit : found) {
        if (total <= budget)
            break;
        for (qsizetype i = unit.start; i < unit.end; ++i) {
            if (data[i] == '[')
                data[i] = placeholder;
        }
        total -= unit.cost;
    }
    return masked;
}

void MarkdownBracketGuard::restore(cmark_node *root, char placeholder)
{
    cmark_iter *iter = cmark_iter_new(root);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        if (event != CMARK_EVENT_ENTER)
            continue;
        cmark_node *node = cmark_iter_get_node(iter);
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
        case CMARK_NODE_HTML_INLINE:
        case CMARK_NODE_HTML_BLOCK:
            restoreString(node, cmark_node_get_literal(node), placeholder, cmark_node_set_literal);
            break;
        case CMARK_NODE_CODE_BLOCK:
            restoreString(node, cmark_node_get_literal(node), placeholder, cmark_node_set_literal);
            restoreString(node, cmark_node_get_fence_info(node), placeholder, cmark_node_set_fence_info);
            break;
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE:
            restoreString(node, cmark_node_get_url(node), placeholder, cmark_node_set_url);
            restoreString(node, cmark_node_get_title(node), placeholder, cmark_node_set_title);
            break;
        default:
            break;
        }
    }
    cmark_iter_free(iter);
}
