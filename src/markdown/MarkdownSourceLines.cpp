/*
 * Indexes the lines of a text and converts the parser's line and byte-column positions into UTF-16
 * offsets. The constructor makes one pass: it records each line's unit range, and for non-ASCII
 * text also each line's start and end in parser bytes plus a (byte, unit) checkpoint at least
 * every 64 units. `offset` starts from the nearest checkpoint at or before its target and walks
 * forward character by character; `span`, `paragraph` and `setextUnderline` build on `line` and
 * `offset`. `blockInsertionOffset` parses the stored text again to find the top-level block around
 * a caret.
 */
#include "MarkdownSourceLines.h"

#include "MarkdownParser.h"

#include <algorithm>

namespace {

// Bounds how far `offset` walks: at most this many units past a checkpoint, plus one character.
constexpr qsizetype checkpointSpacing = 64;

// Bytes a code unit takes in the text cmark-gfm parses: the UTF-8 of the text (where QString
// writes a lone surrogate as "?"), except that the parser reads a NUL as U+FFFD. A surrogate pair
// is four bytes, counted on its high half.
int parserBytes(const QChar *units, qsizetype i, qsizetype size)
{
    // Summing this over every unit of a text gives its length in parser bytes: "é" gives 2, a
    // surrogate pair gives 4 on its high half and 0 on its low half, and a lone surrogate gives 1.
    const char16_t c = units[i].unicode();
    if (c == 0)
        return 3;
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(units[i + 1].unicode()))
        return 4;
    if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(units[i - 1].unicode()))
        return 0;
    if (QChar::isSurrogate(c))
        return 1;
    return 3;
}

} // namespace

MarkdownSourceLines::MarkdownSourceLines(const QString &source)
    : m_text(source)
{
    const QChar *units = m_text.constData();
    const qsizetype size = m_text.size();

    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = units[i].unicode();
        // A NUL is one unit but three parser bytes, so it makes the text non-ASCII just as any
        // unit above 0x7F does.
        if (c == 0 || c >= 0x80) {
            m_ascii = false;
            break;
        }
    }

    qsizetype lineStart = 0;
    qsizetype byte = 0;
    qsizetype lineStartByte = 0;
    qsizetype nextCheckpoint = 0;
    for (qsizetype i = 0; i < size;) {
        const char16_t c = units[i].unicode();
        if (c == u'\n' || c == u'\r') {
            // "\r\n" is one terminator two units long; as terminators are single-byte characters,
            // bytes advance by the same count as units.
            const qsizetype terminator = (c == u'\r' && i + 1 < size && units[i + 1] == u'\n') ? 2 : 1;
            m_lines.append({lineStart, i - lineStart});
            if (!m_ascii) {
                m_lineStartBytes.push_back(lineStartByte);
                m_lineEndBytes.push_back(byte);
            }
            i += terminator;
            byte += terminator;
            lineStart = i;
            lineStartByte = byte;
            continue;
        }
        if (!m_ascii) {
            // A checkpoint never sits on the low half of a surrogate pair, so a walk from it
            // always starts on a character boundary.
            if (i >= nextCheckpoint
                && !(QChar::isLowSurrogate(c) && i > 0 && units[i - 1].isHighSurrogate())) {
                m_checkpoints.push_back({byte, i});
                nextCheckpoint = i + checkpointSpacing;
            }
            byte += parserBytes(units, i, size);
        }
        ++i;
    }
    // The last line is appended even when empty, which is how n terminators give n + 1 lines; an
    // empty text has one empty line.
    m_lines.append({lineStart, size - lineStart});
    if (!m_ascii) {
        m_lineStartBytes.push_back(lineStartByte);
        m_lineEndBytes.push_back(byte);
    }
}

std::optional<SourceRange> MarkdownSourceLines::line(int number) const
{
    if (number < 1 || number > lineCount())
        return std::nullopt;
    return m_lines.at(number - 1);
}

std::optional<qsizetype> MarkdownSourceLines::offset(int lineNumber, int bytes) const
{
    if (lineNumber < 1 || lineNumber > lineCount() || bytes < 0)
        return std::nullopt;
    const SourceRange range = m_lines.at(lineNumber - 1);
    if (m_ascii) {
        if (bytes > range.length)
            return std::nullopt;
        return range.location + bytes;
    }

    const qsizetype target = m_lineStartBytes[size_t(lineNumber - 1)] + bytes;
    if (target > m_lineEndBytes[size_t(lineNumber - 1)])
        return std::nullopt;
    Checkpoint from {m_lineStartBytes[size_t(lineNumber - 1)], range.location};
    // `upper_bound` finds the first checkpoint past the target; the one before it is the last at
    // or before the target, used only when it lies beyond the line's start.
    const auto after = std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(), target,
        [](qsizetype byte, const Checkpoint &point) { return byte < point.byte; });
    if (after != m_checkpoints.begin() && std::prev(after)->byte > from.byte)
        from = *std::prev(after);

    const QChar *units = m_text.constData();
    const qsizetype size = m_text.size();
    qsizetype byte = from.byte;
    qsizetype unit = from.unit;
    while (byte < target) {
        const int width = parserBytes(units, unit, size);
        byte += width;
        unit += width == 4 ? 2 : 1;
    }
    // Overshooting means the target fell inside a multi-byte character: for a line starting with
    // "é", byte 1 walks to byte 2 and yields nothing.
    if (byte != target)
        return std::nullopt;
    return unit;
}

std::optional<SourceRange> MarkdownSourceLines::paragraph(int number) const
{
    if (number < 1 || number > lineCount())
        return std::nullopt;
    const qsizetype start = m_lines.at(number - 1).location;
    const qsizetype end = number < lineCount() ? m_lines.at(number).location : m_text.size();
    return SourceRange {start, end - start};
}

std::optional<SourceRange> MarkdownSourceLines::span(cmark_node *node) const
{
    if (!node)
        return std::nullopt;
    // Start columns are 1-based and name the node's first byte, hence the minus one; end columns
    // name its last byte, so without a minus one they give the offset just past it. Columns 1 to 5
    // give the range 0 to 5, length 5.
    const std::optional<qsizetype> start
        = offset(cmark_node_get_start_line(node), cmark_node_get_start_column(node) - 1);
    const std::optional<qsizetype> end
        = offset(cmark_node_get_end_line(node), cmark_node_get_end_column(node));
    if (!start || !end || *end <= *start)
        return std::nullopt;
    return SourceRange {*start, *end - *start};
}

bool MarkdownSourceLines::repeats(QChar unit, qsizetype start, qsizetype count) const
{
    // Comparing `count` with the room left after `start` keeps `start + count` from overflowing.
    if (start < 0 || count < 0 || start > m_text.size() || count > m_text.size() - start)
        return false;
    for (qsizetype i = start; i < start + count; ++i) {
        if (m_text.at(i) != unit)
            return false;
    }
    return true;
}

std::optional<SourceRange> MarkdownSourceLines::setextUnderline(int startLine, int endLine) const
{
    // The parser lets a setext heading's range run on past its underline (to the next line), so
    // the heading ends at the first underline after its first line. An ATX heading has none.
    for (int number = startLine + 1; number <= std::min(endLine, lineCount()); ++number) {
        const SourceRange range = m_lines.at(number - 1);
        const QStringView text = QStringView(m_text).mid(range.location, range.length);
        qsizetype i = 0;
        // Up to three leading spaces may precede an underline; a fourth space means the line is
        // not one.
        while (i < text.size() && i < 3 && text.at(i) == u' ')
            ++i;
        if (i >= text.size() || (text.at(i) != u'=' && text.at(i) != u'-'))
            continue;
        const QChar mark = text.at(i);
        while (i < text.size() && text.at(i) == mark)
            ++i;
        while (i < text.size() && (text.at(i) == u' ' || text.at(i) == u'\t'))
            ++i;
        // Only a line made of one run of "=" or "-" followed by spaces or tabs counts as an
        // underline.
        if (i == text.size())
            return range;
    }
    return std::nullopt;
}

qsizetype MarkdownSourceLines::blockInsertionOffset(qsizetype offset) const
{
    const std::optional<qsizetype> inBlock
        = MarkdownParser::withDocument(m_text, [&](cmark_node *root, cmark_parser *) -> qsizetype {
              // Only top-level blocks are examined, so a caret inside a list item or quote places
              // the new block after the whole list or quote.
              for (cmark_node *block = cmark_node_first_child(root); block; block = cmark_node_next(block)) {
                  const std::optional<SourceRange> first = line(cmark_node_get_start_line(block));
                  std::optional<SourceRange> last = line(cmark_node_get_end_line(block));
                  const cmark_node_type type = cmark_node_get_type(block);
                  if (type == CMARK_NODE_HEADING && first)
                      last = setextUnderline(cmark_node_get_start_line(block), cmark_node_get_end_line(block))
                                 .value_or(last.value_or(SourceRange {}));
                  // A caret exactly at a block's end counts as inside it, so typing at the end of
                  // a paragraph inserts after that paragraph.
                  if (!first || !last || first->location > offset || last->end() < offset)
                      continue;
                  if (type == CMARK_NODE_CODE_BLOCK || type == CMARK_NODE_HTML_BLOCK)
                      return first->location;
                  return last->end();
              }
              // -1 means no block holds the offset; an unparsable text gives no value at all, and
              // both cases fall through to the line search below.
              return -1;
          });
    if (inBlock && *inBlock >= 0)
        return *inBlock;
    // Otherwise the end of the line holding the offset is used; an offset beyond every line comes
    // back unchanged.
    for (const SourceRange &range : m_lines) {
        if (range.location <= offset && offset <= range.end())
            return range.end();
    }
    return offset;
}
