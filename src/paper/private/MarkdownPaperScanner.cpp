#include "MarkdownPaperScanner.h"

#include "MarkdownLinePatterns.h"
#include "MarkdownSourceLines.h"

#include <cmark-gfm-core-extensions.h>

#include <algorithm>
#include <cstring>

namespace {

using Markup = MarkdownPaperMarkup;
namespace Patterns = MarkdownLinePatterns;

bool hasType(cmark_node *node, const char *typeString)
{
    return std::strcmp(cmark_node_get_type_string(node), typeString) == 0;
}

QString literal(cmark_node *node)
{
    const char *text = cmark_node_get_literal(node);
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

MarkdownPaperScanner::MarkdownPaperScanner(MarkdownPaperMarkup &markup, const MarkdownSourceLines &lines)
    : m_markup(markup)
    , m_lines(lines)
    , m_text(lines.text())
{
}

MarkdownPaperScanner::Extension MarkdownPaperScanner::extension(cmark_node *node)
{
    const cmark_node_type type = cmark_node_get_type(node);
    // Extension node types are numbered when the extensions register, so they are told apart by
    // name, once per type.
    for (const auto &[known, kind] : m_extensions) {
        if (known == type)
            return kind;
    }
    const char *name = cmark_node_get_type_string(node);
    Extension kind = Extension::other;
    if (name && std::strcmp(name, "table") == 0)
        kind = Extension::table;
    else if (name && std::strcmp(name, "strikethrough") == 0)
        kind = Extension::strikethrough;
    m_extensions.append({type, kind});
    return kind;
}

int MarkdownPaperScanner::delimiterLength(cmark_node *node)
{
    const cmark_node_type type = cmark_node_get_type(node);
    switch (type) {
    case CMARK_NODE_EMPH:
        return 1;
    case CMARK_NODE_STRONG:
        return 2;
    case CMARK_NODE_TEXT:
    case CMARK_NODE_CODE:
    case CMARK_NODE_LINK:
    case CMARK_NODE_IMAGE:
        return 0;
    default:
        return extension(node) == Extension::strikethrough ? 2 : 0;
    }
}

void MarkdownPaperScanner::scan(cmark_node *root)
{
    // The parser moves footnote definitions to the end of the tree; the blocks are walked in the
    // order of the text, so that each block's items follow those of the blocks above it.
    QList<cmark_node *> children;
    m_footnoteKeys.clear();
    for (cmark_node *child = cmark_node_first_child(root); child; child = cmark_node_next(child)) {
        children.append(child);
        // The parser keeps the footnotes referred to at the end, in the order of their numbers.
        if (cmark_node_get_type(child) == CMARK_NODE_FOOTNOTE_DEFINITION)
            m_footnoteKeys.append(footnoteKey(child));
    }
    std::stable_sort(children.begin(), children.end(), [](cmark_node *a, cmark_node *b) {
        return cmark_node_get_start_line(a) < cmark_node_get_start_line(b);
    });
    // A footnote defined inside a list or a quote is moved out of it too; it starts no block of
    // the text, and the parser is not at the top there, so it is no place for a rescan to stop.
    // Inside a footnote that nothing refers to, dropped with it, only its indentation tells.
    const auto indented = [this](cmark_node *node) {
        const std::optional<TextRange> first = line(cmark_node_get_start_line(node));
        const std::optional<qsizetype> start = startOffset(node);
        if (!first || !start)
            return false;
        // The node starts past its marker "[^label]:".
        const QStringView before = QStringView(m_text).mid(first->location, *start - first->location);
        const QStringView indent = before.left(before.indexOf(u"[^"));
        return indent.size() >= 4 || !std::all_of(indent.begin(), indent.end(), [](QChar c) {
            return c == u' ' || c == QChar(0xFEFF);
        });
    };
    int lastLine = 0;
    for (cmark_node *child : std::as_const(children)) {
        const bool nested = cmark_node_get_start_line(child) <= lastLine
            || (cmark_node_get_type(child) == CMARK_NODE_FOOTNOTE_DEFINITION && indented(child));
        lastLine = std::max(lastLine, cmark_node_get_end_line(child));
        if (const std::optional<TextRange> first
            = nested ? std::nullopt : line(cmark_node_get_start_line(child))) {
            // Code and HTML name no labels, and one left open would swallow what follows it.
            qsizetype labelsFrom = first->location;
            const cmark_node_type type = cmark_node_get_type(child);
            if (type == CMARK_NODE_CODE_BLOCK || type == CMARK_NODE_HTML_BLOCK) {
                if (const std::optional<TextRange> last = paragraph(cmark_node_get_end_line(child)))
                    labelsFrom = std::max(labelsFrom, last->end());
            }
            if (m_markup.blocks.isEmpty() || m_markup.blocks.back().start < first->location)
                m_markup.blocks.append(MarkdownPaperMarkup::Block {first->location, labelsFrom, {}, {}});
        }
        scanBlock(child);
    }
}

quint64 MarkdownPaperScanner::footnoteKey(cmark_node *definition) const
{
    // The parser keeps no label; the definition's node starts past "[^label]:" on its line.
    const std::optional<TextRange> first = line(cmark_node_get_start_line(definition));
    const std::optional<qsizetype> start = startOffset(definition);
    if (!first || !start || *start < first->location)
        return 0;
    QStringView before = QStringView(m_text).mid(first->location, *start - first->location);
    while (!before.isEmpty() && (before.back() == u' ' || before.back() == u'\t'))
        before.chop(1);
    if (!before.endsWith(u"]:"))
        return 0;
    before.chop(2);
    const qsizetype open = before.lastIndexOf(u"[^");
    if (open < 0)
        return 0;
    const QStringView label = before.mid(open + 1);
    // Beyond ASCII the parser may fold otherwise than Qt.
    if (label.contains(u']') || label.contains(u'[')
        || std::any_of(label.begin(), label.end(), [](QChar c) { return c.unicode() > 0x7F; }))
        return 0;
    return MarkdownReferenceLabels::key(MarkdownReferenceLabels::fold(label));
}

void MarkdownPaperScanner::footnoteReference(cmark_node *node)
{
    // A reference's literal is its footnote's number, counted from one.
    bool ok = false;
    const qsizetype number = literal(node).toLongLong(&ok);
    if (!ok || number < 1 || number > m_footnoteKeys.size() || m_markup.blocks.isEmpty())
        return;
    const quint64 key = m_footnoteKeys[number - 1];
    if (key == 0)
        return;
    QList<quint64> &keys = m_markup.blocks.back().refersTo;
    const auto at = std::lower_bound(keys.begin(), keys.end(), key);
    if (at == keys.end() || *at != key)
        keys.insert(at, key);
}

void MarkdownPaperScanner::scanBlock(cmark_node *block)
{
    cmark_iter *iter = cmark_iter_new(block);
    if (!iter)
        return;
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node *node = cmark_iter_get_node(iter);
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_LIST) {
            if (event == CMARK_EVENT_ENTER)
                m_lists.append(cmark_node_get_list_type(node));
            else if (!m_lists.isEmpty())
                m_lists.removeLast();
            continue;
        }
        if (event != CMARK_EVENT_ENTER)
            continue;

        const int first = cmark_node_get_start_line(node);
        const int last = cmark_node_get_end_line(node);
        // The paragraph a table splits off above its header has no place in the text, and its
        // inlines are placed from the text's first line: they would style lines elsewhere.
        if (type == CMARK_NODE_PARAGRAPH && first == 0) {
            cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
            continue;
        }
        switch (type) {
        case CMARK_NODE_BLOCK_QUOTE:
            quoteLines(node);
            break;
        case CMARK_NODE_CODE_BLOCK:
            codeBlock(node, first, last);
            break;
        case CMARK_NODE_HEADING:
            heading(node, first, last);
            break;
        case CMARK_NODE_CODE:
            code(node);
            break;
        case CMARK_NODE_EMPH:
            inlineEmphasis(node, TextEmphasis::italic, u"*_", 1);
            break;
        case CMARK_NODE_STRONG:
            inlineEmphasis(node, TextEmphasis::bold, u"*_", 2);
            break;
        case CMARK_NODE_LINK:
            link(node);
            break;
        case CMARK_NODE_IMAGE:
            image(node);
            break;
        case CMARK_NODE_ITEM:
            listItem(node, hasType(node, "tasklist"));
            break;
        case CMARK_NODE_FOOTNOTE_REFERENCE:
            footnoteReference(node);
            break;
        case CMARK_NODE_DOCUMENT:
        case CMARK_NODE_PARAGRAPH:
        case CMARK_NODE_TEXT:
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_HTML_INLINE:
        case CMARK_NODE_THEMATIC_BREAK:
            break;
        default:
            switch (extension(node)) {
            case Extension::table:
                // A recognised table is drawn as a grid, so nothing inside it is styled; one
                // that is not stays text and its cells are walked like any other inline text.
                if (std::optional<Table> table = readTable(node)) {
                    m_markup.tables.append(std::move(*table));
                    cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
                }
                break;
            case Extension::strikethrough:
                inlineEmphasis(node, TextEmphasis::strikethrough, u"~", 2);
                break;
            case Extension::other:
                break;
            }
            break;
        }
    }
    cmark_iter_free(iter);
}

// Block quotes -------------------------------------------------------------------------------

void MarkdownPaperScanner::quoteLines(cmark_node *node)
{
    // A line's prefix is read whole, so the lines of a nested quote were already done by the
    // quote around it; skipping them keeps deep nesting linear.
    const int first = std::max(cmark_node_get_start_line(node), m_quoteLinesDone + 1);
    const int last = std::min(cmark_node_get_end_line(node), m_lines.lineCount());
    for (int number = first; number <= last; ++number) {
        const TextRange range = *line(number);
        const QStringView text = lineText(range);
        const std::optional<qsizetype> prefix = Patterns::quotePrefix(text);
        if (!prefix)
            continue;
        addStyle(*paragraph(number), Markup::Quote {});
        for (qsizetype i = 0; i < *prefix; ++i) {
            if (text[i] == u'>')
                replace(range.location + i, Markup::quoteBar);
        }
    }
    m_quoteLinesDone = std::max(m_quoteLinesDone, last);
}

// List items ---------------------------------------------------------------------------------

void MarkdownPaperScanner::listItem(cmark_node *node, bool task)
{
    const bool ordered = !m_lists.isEmpty() && m_lists.last() == CMARK_ORDERED_LIST;
    const int number = cmark_node_get_start_line(node);
    const std::optional<qsizetype> start = startOffset(node);
    const std::optional<TextRange> range = line(number);
    if (!start || !range)
        return;
    const QStringView text = lineText(*range);
    const qsizetype from = *start - range->location;
    const std::optional<qsizetype> marker = Patterns::listPrefix(text, from);
    if (!marker)
        return;

    int markerWidth = int(*marker);
    const std::optional<qsizetype> box = Patterns::taskPrefix(text, from + *marker);
    if (box && (task || isUnrecognisedTask(node))) {
        const qsizetype bracket = *start + *marker;
        const bool checked
            = task ? cmark_gfm_extensions_get_tasklist_item_checked(node) : m_text[bracket + 1] != u' ';
        hide({*start, *marker});
        replace(bracket, checked ? Markup::checkedBox : Markup::uncheckedBox);
        hide({bracket + 1, 2});
        m_markup.checkboxes.append({{bracket, 3}, {bracket + 1, 1}, checked});
        if (!ordered)
            markerWidth = 2;
    } else if (!ordered) {
        replace(*start, Markup::bullet);
        markerWidth = 2;
    }
    addStyle(*paragraph(number), Markup::List {int(m_lists.size()), markerWidth});
}

bool MarkdownPaperScanner::isUnrecognisedTask(cmark_node *item)
{
    // The parser misses task items inside block quotes and leaves their "[ ]" as the start of
    // the item's text; an item whose paragraph text still begins that way is one.
    cmark_node *paragraph = cmark_node_first_child(item);
    if (!paragraph || cmark_node_get_type(paragraph) != CMARK_NODE_PARAGRAPH)
        return false;
    cmark_node *text = cmark_node_first_child(paragraph);
    if (!text || cmark_node_get_type(text) != CMARK_NODE_TEXT)
        return false;
    const char *start = cmark_node_get_literal(text);
    return start && start[0] == '[' && (start[1] == ' ' || start[1] == 'x' || start[1] == 'X')
        && start[2] == ']' && (start[3] == ' ' || start[3] == '\t');
}

// Headings -----------------------------------------------------------------------------------

void MarkdownPaperScanner::heading(cmark_node *node, int first, int last)
{
    const std::optional<qsizetype> start = startOffset(node);
    const std::optional<TextRange> firstLine = line(first);
    if (!start || !firstLine || *start > firstLine->end())
        return;
    const QStringView text = lineText(*firstLine);
    const int level = cmark_node_get_heading_level(node);

    if (const auto prefix = Patterns::headingPrefix(text, *start - firstLine->location)) {
        addStyle(*paragraph(first), Markup::Heading {level});
        if (prefix->length > 0)
            hide({firstLine->location + prefix->start, prefix->length});
        // Only a closing sequence after the title is syntax; "#" characters that end the title
        // itself ("C#") lie before the node's end.
        const std::optional<qsizetype> end = endOffset(node);
        const auto suffix = Patterns::headingSuffix(text, prefix->end());
        if (suffix && suffix->length > 0 && end && firstLine->location + suffix->start >= *end)
            hide({firstLine->location + suffix->start, suffix->length});
        return;
    }

    // A setext heading followed by a non-blank line is reported as ending on that line, after
    // its underline; the underline is then the line before.
    int underline = last;
    if (last - 1 > first) {
        if (const std::optional<TextRange> before = line(last - 1);
            before && Patterns::isSetextUnderlineLine(lineText(*before)))
            underline = last - 1;
    }
    const std::optional<TextRange> underlineLine = line(underline);
    if (underline <= first || !underlineLine)
        return;
    const auto match = Patterns::setextUnderline(lineText(*underlineLine));
    if (!match)
        return;
    addStyle({firstLine->location, underlineLine->location - firstLine->location}, Markup::Heading {level});
    hide({underlineLine->location + match->start, match->length});
}

// Code blocks --------------------------------------------------------------------------------

void MarkdownPaperScanner::codeBlock(cmark_node *node, int first, int last)
{
    if (cmark_node_get_end_column(node) == 0 && last > first)
        --last;
    // A fence left open in a quote or list item ends with its container, but is reported as
    // ending on the line that closed the container.
    if (cmark_node *parent = cmark_node_parent(node);
        parent && cmark_node_get_type(parent) != CMARK_NODE_DOCUMENT)
        last = std::max(first, std::min(last, cmark_node_get_end_line(parent)));
    const std::optional<TextRange> firstLine = line(first);
    const std::optional<TextRange> lastParagraph = paragraph(last);
    if (!firstLine || !lastParagraph || last < first)
        return;
    addStyle({firstLine->location, lastParagraph->end() - firstLine->location}, Markup::CodeBlock {});

    // Trust the parser on whether the block is fenced: an indented block may well start with
    // three backticks of content.
    int fenceLength = 0;
    int fenceOffset = 0;
    char fenceCharacter = 0;
    if (!cmark_node_get_fenced(node, &fenceLength, &fenceOffset, &fenceCharacter))
        return;
    const std::optional<qsizetype> start = startOffset(node);
    if (!start || *start >= firstLine->end())
        return;
    const QChar fence = m_text[*start];
    if ((fence != u'`' && fence != u'~') || !m_lines.repeats(fence, *start, 3))
        return;
    hide({*start, firstLine->end() - *start});
    if (last <= first)
        return;

    qsizetype opening = 0;
    while (*start + opening < firstLine->end() && m_text[*start + opening] == fence)
        ++opening;
    const TextRange lastLine = *line(last);
    const QStringView text = lineText(lastLine);
    const auto closing = Patterns::closingFence(text, fence);
    if (!closing || closing->length == 0)
        return;
    qsizetype run = 0;
    while (closing->start + run < text.size() && text[closing->start + run] == fence)
        ++run;
    if (run >= opening)
        hide({lastLine.location + closing->start, closing->length});
}

// Emphasis, strong emphasis and strikethrough ------------------------------------------------

void MarkdownPaperScanner::inlineEmphasis(
    cmark_node *node, TextEmphasis flag, QStringView symbols, int length)
{
    const std::optional<TextRange> reported = span(node);
    if (!reported || reported->length <= 2 * length)
        return;
    const QChar symbol = m_text[reported->location];
    if (!symbols.contains(symbol))
        return;

    // The parser reports a node from the start of its opening delimiter run to the end of its
    // closing run, even when part of a run belongs to someone else: to emphasis nested inside
    // that shares the run, to emphasis around it, or to delimiters left unmatched (which may have
    // been merged into the text before). The node's own delimiters lie right outside those of
    // the nested emphasis, which lie right next to the content.
    // Nested emphasis sharing both runs is reported with the same range, so the runs are
    // measured once for all of it.
    if (m_runs.reported != *reported) {
        qsizetype openingEnd = reported->location;
        while (openingEnd < reported->end() && m_text[openingEnd] == symbol)
            ++openingEnd;
        qsizetype closingStart = reported->end();
        while (closingStart > openingEnd && m_text[closingStart - 1] == symbol)
            --closingStart;
        m_runs = {*reported, openingEnd, closingStart};
    }
    const qsizetype openingRunEnd = m_runs.openingEnd;
    const qsizetype closingRunStart = m_runs.closingStart;
    if (closingRunStart == openingRunEnd)
        return;
    const qsizetype start
        = openingRunEnd - sharedDelimiters(node, reported->location, Side::opening) - length;
    const qsizetype end = closingRunStart + sharedDelimiters(node, reported->end(), Side::closing) + length;
    if (start < reported->location || end > reported->end() || end - start <= 2 * length)
        return;
    if (!m_lines.repeats(symbol, start, length) || !m_lines.repeats(symbol, end - length, length))
        return;

    const TextRange whole {start, end - start};
    addStyle(whole, Markup::Emphasis {flag});
    hide({start, length}, whole);
    hide({end - length, length}, whole);
}

int MarkdownPaperScanner::sharedDelimiters(cmark_node *node, qsizetype boundary, Side side)
{
    // Nested emphasis sharing this node's run is its first (or last) child, and so on down; the
    // chain is measured once from its top and remembered for every node in it.
    QHash<cmark_node *, int> &known = side == Side::opening ? m_openingShared : m_closingShared;
    if (const auto found = known.constFind(node); found != known.constEnd())
        return *found;

    QList<std::pair<cmark_node *, int>> chain;
    cmark_node *child = side == Side::opening ? cmark_node_first_child(node) : cmark_node_last_child(node);
    while (child) {
        const int length = delimiterLength(child);
        const std::optional<TextRange> range = length > 0 ? span(child) : std::nullopt;
        if (!range || (side == Side::opening ? range->location : range->end()) != boundary)
            break;
        chain.append({child, length});
        child = side == Side::opening ? cmark_node_first_child(child) : cmark_node_last_child(child);
    }
    int below = 0;
    for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
        known.insert(it->first, below);
        below += it->second;
    }
    return below;
}

// Code spans ---------------------------------------------------------------------------------

void MarkdownPaperScanner::code(cmark_node *node)
{
    const std::optional<TextRange> content = span(node);
    if (!content)
        return;
    qsizetype open = content->location;
    while (open > 0 && m_text[open - 1] == u'`')
        --open;
    const qsizetype run = content->location - open;
    if (run == 0 || !m_lines.repeats(u'`', content->end(), run))
        return;

    const TextRange whole {open, content->end() + run - open};
    addStyle(*content, Markup::Emphasis {TextEmphasis::code});
    hide({open, run}, whole);
    hide({content->end(), run}, whole);

    // One space of padding on each side is syntax, unless the content is nothing but spaces.
    const QStringView text = QStringView(m_text).mid(content->location, content->length);
    const bool padded = text.size() >= 3 && text.front() == u' ' && text.back() == u' ';
    if (padded && std::any_of(text.begin(), text.end(), [](QChar c) { return c != u' '; })) {
        hide({content->location, 1}, whole);
        hide({content->end() - 1, 1}, whole);
    }
}

// Links and images ---------------------------------------------------------------------------

void MarkdownPaperScanner::link(cmark_node *node)
{
    cmark_node *firstChild = cmark_node_first_child(node);
    cmark_node *lastChild = cmark_node_last_child(node);
    cmark_node *parent = cmark_node_parent(node);
    if (!firstChild || !lastChild || (parent && cmark_node_get_type(parent) == CMARK_NODE_IMAGE))
        return;
    std::optional<TextRange> whole = bareAutolinkSpan(node, span(node));
    if (!whole)
        return;
    addStyle(*whole, Markup::Link {});

    const QChar open = m_text[whole->location];
    const QChar close = m_text[whole->end() - 1];
    if (open == u'[') {
        const std::optional<qsizetype> textStart = contentStart(firstChild);
        const std::optional<qsizetype> textEnd = contentEnd(lastChild);
        if (!textStart || !textEnd || *textStart != whole->location + 1 || *textEnd < whole->location
            || *textEnd >= whole->end() || m_text[*textEnd] != u']')
            return;
        hide({whole->location, 1}, whole);
        hide({*textEnd, whole->end() - *textEnd}, whole);
    } else if (open == u'<' && close == u'>' && whole->length >= 2) {
        hide({whole->location, 1}, whole);
        hide({whole->end() - 1, 1}, whole);
    }
}

std::optional<TextRange> MarkdownPaperScanner::bareAutolinkSpan(
    cmark_node *node, std::optional<TextRange> reported)
{
    if (reported && (m_text[reported->location] == u'[' || m_text[reported->location] == u'<'))
        return reported;
    cmark_node *child = cmark_node_first_child(node);
    if (!child || child != cmark_node_last_child(node) || cmark_node_get_type(child) != CMARK_NODE_TEXT)
        return reported;
    const QString text = literal(child);
    const char *rawUrl = cmark_node_get_url(node);
    const QString url = rawUrl ? QString::fromUtf8(rawUrl) : QString();
    if (text.isEmpty()
        || (url != text && url != QLatin1String("http://") + text && url != QLatin1String("mailto:") + text))
        return reported;

    // Links found in plain text ("www.example.com", "https://…", "name@example.com") come with
    // no position, or one that starts early, so they are found by their text: from the reported
    // start, the previous sibling's or the parent's, and after the previous one in this block.
    cmark_node *parent = cmark_node_parent(node);
    const std::optional<TextRange> block = span(parent);
    if (!block)
        return std::nullopt;
    qsizetype from = block->location;
    if (reported)
        from = reported->location;
    else if (cmark_node *previous = cmark_node_previous(node))
        from = startOffset(previous).value_or(from);
    if (parent == m_autolinkParent)
        from = std::max(from, m_autolinkCursor);
    from = std::clamp(from, block->location, block->end());
    const qsizetype found = QStringView(m_text).mid(from, block->end() - from).indexOf(text);
    if (found < 0)
        return std::nullopt;
    m_autolinkParent = parent;
    m_autolinkCursor = from + found + text.size();
    return TextRange {from + found, text.size()};
}

std::optional<qsizetype> MarkdownPaperScanner::contentStart(cmark_node *node) const
{
    const std::optional<qsizetype> start = startOffset(node);
    if (!start || cmark_node_get_type(node) != CMARK_NODE_CODE)
        return start;
    // A code span's position is its content's; its backticks lie before.
    qsizetype open = *start;
    while (open > 0 && m_text[open - 1] == u'`')
        --open;
    return open;
}

std::optional<qsizetype> MarkdownPaperScanner::contentEnd(cmark_node *node) const
{
    const std::optional<qsizetype> end = endOffset(node);
    if (!end || cmark_node_get_type(node) != CMARK_NODE_CODE)
        return end;
    qsizetype close = *end;
    while (close < m_text.size() && m_text[close] == u'`')
        ++close;
    return close;
}

void MarkdownPaperScanner::image(cmark_node *node)
{
    const std::optional<TextRange> range = span(node);
    const char *destination = cmark_node_get_url(node);
    if (range && destination && *destination)
        m_markup.images.append({*range, QString::fromUtf8(destination)});
}

// Tables -------------------------------------------------------------------------------------

std::optional<MarkdownPaperMarkup::Table> MarkdownPaperScanner::readTable(cmark_node *node)
{
    const int columns = cmark_gfm_extensions_get_table_columns(node);
    const uint8_t *alignments = cmark_gfm_extensions_get_table_alignments(node);
    if (columns <= 0 || !alignments)
        return std::nullopt;

    QList<cmark_node *> rowNodes;
    for (cmark_node *row = cmark_node_first_child(node); row; row = cmark_node_next(row))
        rowNodes.append(row);
    if (rowNodes.isEmpty())
        return std::nullopt;

    // When a table interrupts a paragraph, its header row is reported on the paragraph's first
    // line. The body rows' lines are right, so the delimiter row is the line before the first of
    // them (or the table's last line), and the header the line before that.
    const int separatorNumber
        = rowNodes.size() > 1 ? cmark_node_get_start_line(rowNodes[1]) - 1 : cmark_node_get_end_line(node);
    const int headerNumber = separatorNumber - 1;
    const std::optional<TextRange> separatorLine = line(separatorNumber);
    if (!separatorLine || separatorLine->isEmpty() || !line(headerNumber))
        return std::nullopt;
    const QStringView separatorText = lineText(*separatorLine);
    const qsizetype separatorStart = separatorLine->location + Patterns::containerPrefix(separatorText);
    MarkdownTableRowSource separatorSource({separatorStart, separatorLine->end() - separatorStart},
        m_text.mid(separatorStart, separatorLine->end() - separatorStart));
    const QStringList delimiters = separatorSource.columnValues();
    if (delimiters.size() != columns)
        return std::nullopt;
    for (const QString &cell : delimiters) {
        const QStringView dashes = QStringView(cell).mid(cell.startsWith(u':') ? 1 : 0);
        const QStringView body = dashes.endsWith(u':') ? dashes.chopped(1) : dashes;
        if (body.isEmpty() || std::any_of(body.begin(), body.end(), [](QChar c) { return c != u'-'; }))
            return std::nullopt;
    }

    Table table;
    for (int column = 0; column < columns; ++column) {
        table.alignments.append(
            MarkdownPaperMarkup::alignment(char(alignments[column])).value_or(Table::Alignment::left));
    }

    for (qsizetype index = 0; index < rowNodes.size(); ++index) {
        cmark_node *rowNode = rowNodes[index];
        const int number = index == 0 ? headerNumber : separatorNumber + int(index);
        if (index > 0 && cmark_node_get_start_line(rowNode) != number)
            return std::nullopt;
        const std::optional<TextRange> range = line(number);
        if (!range || range->isEmpty())
            return std::nullopt;
        qsizetype start = range->location + Patterns::containerPrefix(lineText(*range));
        // A header that opens a list item starts after the item's marker.
        if (index == 0 && cmark_node_get_start_line(rowNode) == number) {
            if (const std::optional<qsizetype> own = startOffset(rowNode))
                start = std::max(start, std::min(*own, range->end()));
        }
        if (start >= range->end())
            return std::nullopt;

        Table::Row row;
        row.range = *range;
        row.source
            = MarkdownTableRowSource({start, range->end() - start}, m_text.mid(start, range->end() - start));
        row.isHeader = index == 0;
        for (cmark_node *cell = cmark_node_first_child(rowNode); cell && row.cells.size() < columns;
             cell = cmark_node_next(cell))
            row.cells.append(tableCell(cell));
        while (row.cells.size() < columns)
            row.cells.append(QList<Table::Run>());
        table.rows.append(std::move(row));
    }

    const TextRange first = table.rows.front().range;
    const TextRange last = table.rows.back().range;
    const qsizetype end = std::max(last.end(), separatorLine->end());
    table.range = {first.location, end - first.location};
    table.separator = *separatorLine;
    table.separatorSource = std::move(separatorSource);
    return table;
}

QList<MarkdownPaperMarkup::Table::Run> MarkdownPaperScanner::tableCell(cmark_node *cell)
{
    QList<Table::Run> runs;
    QList<TextEmphasis> emphasis {TextEmphasis()};
    int linkDepth = 0;
    cmark_iter *iter = cmark_iter_new(cell);
    if (!iter)
        return runs;
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node *node = cmark_iter_get_node(iter);
        const bool entering = event == CMARK_EVENT_ENTER;
        const cmark_node_type type = cmark_node_get_type(node);
        if (const int length = delimiterLength(node); length > 0) {
            if (entering) {
                const TextEmphasis flag = type == CMARK_NODE_EMPH ? TextEmphasis::italic
                    : type == CMARK_NODE_STRONG                   ? TextEmphasis::bold
                                                                  : TextEmphasis::strikethrough;
                emphasis.append(emphasis.last() | flag);
            } else if (emphasis.size() > 1) {
                emphasis.removeLast();
            }
            continue;
        }
        if (type == CMARK_NODE_LINK) {
            linkDepth += entering ? 1 : -1;
            continue;
        }
        if (!entering)
            continue;
        switch (type) {
        case CMARK_NODE_TEXT:
            runs.append({literal(node), emphasis.last(), linkDepth > 0});
            break;
        case CMARK_NODE_CODE:
            runs.append({literal(node), emphasis.last() | TextEmphasis::code, linkDepth > 0});
            break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            runs.append({QStringLiteral(" "), TextEmphasis(), false});
            break;
        case CMARK_NODE_HTML_INLINE: {
            const QString tag = literal(node).toLower();
            if (tag == u"<br>" || tag == u"<br/>" || tag == u"<br />")
                runs.append({QStringLiteral("\n"), TextEmphasis(), false});
            break;
        }
        default:
            break;
        }
    }
    cmark_iter_free(iter);
    return runs;
}

// Positions ----------------------------------------------------------------------------------

std::optional<TextRange> MarkdownPaperScanner::span(cmark_node *node) const
{
    if (const auto range = m_lines.span(node))
        return TextRange {range->location, range->length};
    return std::nullopt;
}

std::optional<qsizetype> MarkdownPaperScanner::startOffset(cmark_node *node) const
{
    return m_lines.offset(cmark_node_get_start_line(node), cmark_node_get_start_column(node) - 1);
}

std::optional<qsizetype> MarkdownPaperScanner::endOffset(cmark_node *node) const
{
    return m_lines.offset(cmark_node_get_end_line(node), cmark_node_get_end_column(node));
}

std::optional<TextRange> MarkdownPaperScanner::line(int number) const
{
    if (const auto range = m_lines.line(number))
        return TextRange {range->location, range->length};
    return std::nullopt;
}

std::optional<TextRange> MarkdownPaperScanner::paragraph(int number) const
{
    if (const auto range = m_lines.paragraph(number))
        return TextRange {range->location, range->length};
    return std::nullopt;
}

QStringView MarkdownPaperScanner::lineText(TextRange line) const
{
    return QStringView(m_text).mid(line.location, line.length);
}

void MarkdownPaperScanner::addStyle(TextRange range, MarkdownPaperMarkup::Style style)
{
    m_markup.styles.append({range, std::move(style)});
}

void MarkdownPaperScanner::hide(TextRange range, std::optional<TextRange> inlineRange)
{
    m_markup.markers.append({range, std::nullopt, inlineRange});
}

void MarkdownPaperScanner::replace(qsizetype at, char16_t replacement)
{
    m_markup.markers.append({{at, 1}, replacement, std::nullopt});
}
