// Feeds arbitrary UTF-16 text (lone surrogates included) to the Markdown typing rules and the
// table row source. Nothing may crash, and every answer must describe the text it was given:
// ranges inside the text, constructs in closing order, edited rows that parse back with the
// edited cell in its column.
#include "MarkdownBlockPrefix.h"
#include "MarkdownFence.h"
#include "MarkdownShortcut.h"
#include "MarkdownTableRowSource.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Aborting turns any broken promise into a crash that the fuzzer records together with its input.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// True when inner starts no earlier than outer and ends no later, so {2,3} lies inside {0,5} but
// {2,4} does not; a negative inner length never counts as inside.
bool inside(TextRange inner, TextRange outer)
{
    return inner.location >= outer.location && inner.length >= 0 && inner.end() <= outer.end();
}

// Each shortcut reported must lie within both the text and the scanned range, keep some content
// with at least one delimiter character on each side, and arrive with its end strictly after the
// previous one.
void checkScan(const QString &text, TextRange range, bool importing)
{
    const TextRange clipped {0, text.size()};
    // Starts below any possible end, so the first report always passes the order check.
    qsizetype lastEnd = -1;
    MarkdownShortcut::scan(text, range, importing, [&](const MarkdownShortcut &found) {
        require(inside(found.range, clipped) && inside(found.range, range));
        require(inside(found.contentRange, found.range) && found.contentRange.length > 0);
        require(found.contentRange.location > found.range.location
            && found.contentRange.end() < found.range.end());
        require(found.range.end() > lastEnd);
        lastEnd = found.range.end();
    });
}

// Cells must come in order without overlap and stay inside the line; then every column is
// replaced, including two past the last, and the result must read back as a row with both pipes.
void checkRow(const QString &line, const QString &value)
{
    const MarkdownTableRowSource row({0, line.size()}, line);
    qsizetype previousEnd = 0;
    for (const TextRange &cell : row.cells) {
        require(cell.location >= previousEnd && cell.length >= 0 && cell.end() <= line.size());
        previousEnd = cell.end();
    }
    require(row.contentEnd >= 0 && row.contentEnd <= line.size());
    // With 3 cells, index 4 must give 5 cells: the edit pads the missing columns.
    for (qsizetype index = 0; index <= row.cells.size() + 1; ++index) {
        const MarkdownTableRowSource edited({}, row.replacingCell(index, value));
        require(edited.leadingPipe && edited.trailingPipe.has_value());
        require(edited.cells.size() == std::max(row.cells.size(), index + 1));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Every position is tried below, so input is capped at 4096 bytes, that is 2048 code units.
    if (size > 4096)
        return 0;
    // An odd final byte is dropped by size / 2.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2));

    // Positions -1 and size + 1 lie outside the text on purpose, to exercise the bounds checks.
    for (qsizetype position = -1; position <= text.size() + 1; ++position) {
        if (const auto found = MarkdownShortcut::match(text, position)) {
            require(found->range.end() == position);
            require(inside(found->contentRange, found->range) && found->contentRange.length > 0);
        }
        // Only required not to crash; the answer is not checked.
        MarkdownFence::isLiteral(text, position);
    }
    checkScan(text, {0, text.size()}, true);
    checkScan(text, {0, text.size()}, false);
    // A partial range, e.g. 12 units gives {4, 6}, ending at 10.
    checkScan(text, {text.size() / 3, text.size() / 2}, true);

    // A fence delimiter closes the open fence if there is one and otherwise opens one.
    std::optional<MarkdownFence> open;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        // The line includes its line feed; a last line without one ends at the text's end.
        end = end < 0 ? text.size() : end + 1;
        const TextRange paragraph {start, end - start};
        if (const auto prefix = MarkdownBlockPrefix::read(text, paragraph)) {
            require(
                prefix->range.location == start && prefix->range.length >= 2 && prefix->range.end() <= end);
            require(prefix->source == text.mid(prefix->range.location, prefix->range.length));
        }
        if (const auto fence = MarkdownFence::delimiter(text, paragraph, open)) {
            require(fence->length() >= 3);
            if (open)
                open.reset();
            else
                open = fence;
        }
        // Drops the line feed only where one exists, so "ab\ncd" yields "ab" and then "cd"
        // unchopped.
        const QString line
            = text.mid(start, end - start).chopped(end < text.size() || text.endsWith(u'\n') ? 1 : 0);
        // The text's first 8 units serve as the new cell value, so values may themselves hold
        // pipes or line feeds.
        checkRow(line, text.left(8));
        start = end;
    }
    return 0;
}
