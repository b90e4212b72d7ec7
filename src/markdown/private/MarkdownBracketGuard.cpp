#include "MarkdownBracketGuard.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

bool isBlank(QByteArrayView text, qsizetype start, qsizetype end)
{
    for (qsizetype i = start; i < end; ++i) {
        if (text[i] != ' ' && text[i] != '\t')
            return false;
    }
    return true;
}

// Whether a line opens a block of its own (and so a new run of inline text) rather than
// continuing a paragraph. A guess on the safe side: table rows and list items each count.
bool opensBlock(QByteArrayView text, qsizetype start, qsizetype end)
{
    qsizetype i = start;
    while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '>'))
        ++i;
    if (i == end)
        return true;
    const char c = text[i];
    const auto followedByBlank
        = [&](qsizetype at) { return at >= end || text[at] == ' ' || text[at] == '\t'; };
    if ((c == '-' || c == '+' || c == '*') && followedByBlank(i + 1))
        return true;
    if (c == '#' || c == '|' || c == '`' || c == '~' || c == '=')
        return true;
    if (c >= '0' && c <= '9') {
        qsizetype j = i;
        while (j < end && j - i < 9 && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j < end && (text[j] == '.' || text[j] == ')') && followedByBlank(j + 1))
            return true;
    }
    return std::memchr(text.data() + i, '|', size_t(end - i)) != nullptr;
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
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        qsizetype next = end;
        if (next < text.size())
            next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;

        if (isBlank(text, start, end) || opensBlock(text, start, end))
            close(start);
        for (qsizetype i = start; i < end; ++i) {
            const char c = text[i];
            if ((c == '*' || c == '_' || c == '~') && (i == start || text[i - 1] != c))
                ++pendingRuns;
            else if (c == ']')
                unit.cost += pendingRuns;
        }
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
