/*
 * Builds each block's final styling for the layout, starting from its base style. Marker looks go
 * on top of it, dimmed where revealed. Closed folds' sources are hidden except their first
 * character, which carries the table or picture element. Task checkboxes are tagged last.
 * overlay() edits a block's sorted, non-overlapping FormatRange list in place. digest() mixes the
 * same inputs, so a block whose digest is unchanged can be skipped.
 */
#include "PaperFinalStyles.h"

#include "InkAttribute.h"
#include "MarkdownPaperMarkup.h"
#include "MarkdownTaskCheckboxTag.h"
#include "PaperBaseStyles.h"
#include "PaperBlockMap.h"
#include "PaperFolds.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <functional>

namespace {

using Markup = MarkdownPaperMarkup;
using Fold = PaperFolds::Fold;
using FormatRange = QTextLayout::FormatRange;

// Replaces or changes the formats of [start, end) in a sorted list of non-overlapping ranges.
// `make` receives the format found there (none in a gap) and gives the one to use.
void overlay(QList<FormatRange> &ranges, int start, int end,
    const std::function<QTextCharFormat(const QTextCharFormat *)> &make)
{
    // An empty or inverted span changes nothing.
    if (end <= start)
        return;
    // Edited in place: a block's list is overlaid once per marker, and the ranges around each
    // marker stay as they are.
    auto first = std::lower_bound(ranges.cbegin(), ranges.cend(), start,
        [](const FormatRange &range, int position) { return range.start + range.length <= position; });
    qsizetype i = first - ranges.cbegin();
    int at = start;
    // Covers a gap between ranges, from `at` up to `upTo`, with make(nullptr), and steps `i` past
    // the inserted range.
    const auto fill = [&](int upTo) {
        if (upTo > at) {
            ranges.insert(i++, {at, upTo - at, make(nullptr)});
            at = upTo;
        }
    };
    while (i < ranges.size() && ranges[i].start < end) {
        FormatRange &range = ranges[i];
        const int rangeStart = range.start;
        const int rangeEnd = range.start + range.length;
        const int from = std::max(rangeStart, start);
        const int to = std::min(rangeEnd, end);
        // The part past `end` is saved before the range is shrunk or overwritten, then put back as
        // its own range with the old format.
        FormatRange after;
        if (rangeEnd > end)
            after = {end, rangeEnd - end, range.format};
        if (rangeStart < start) {
            // The range keeps its head; the overlaid part follows it.
            range.length = start - rangeStart;
            const QTextCharFormat inside = make(&range.format);
            ++i;
            ranges.insert(i++, {from, to - from, inside});
        } else {
            // A gap before this range is filled first, so the list stays sorted and without holes
            // inside [start, end).
            fill(from);
            FormatRange &same = ranges[i];
            same.format = make(&same.format);
            same.start = from;
            same.length = to - from;
            ++i;
        }
        at = to;
        // Once a tail has been put back, no later range overlaps. Trace: {0,10,A} overlaid on
        // [4,6) becomes {0,4,A}, {4,2,make(A)}, {6,4,A}.
        if (rangeEnd > end) {
            ranges.insert(i, std::move(after));
            return;
        }
    }
    // Covers whatever lies between the last overlapping range and `end`, or the whole span when
    // nothing overlapped.
    fill(end);
}

// The end of the user-perceived character at `position`; looks at a few code units only, so
// that it costs nothing on a long text.
qsizetype clusterEnd(const QString &text, qsizetype position)
{
    // At most 32 code units are handed to the finder, so a longer cluster is cut there.
    const qsizetype length = std::min<qsizetype>(text.size() - position, 32);
    if (length <= 0)
        return position;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text.constData() + position, length);
    const qsizetype next = clusters.toNextBoundary();
    // With no boundary found, the result still moves one code unit past `position`.
    return position + (next > 0 ? next : 1);
}

} // namespace

PaperFinalStyles::PaperFinalStyles(const std::optional<QString> &source, const QTextCharFormat &baseFormat,
    const MarkdownPaperMarkup &markup, const PaperBaseStyles &baseStyles, const PaperBlockMap &blocks,
    const PaperFolds &folds, const QList<int> &revealed, const QList<bool> &expanded)
    : m_source(source)
    , m_baseFormat(baseFormat)
    , m_markup(markup)
    , m_baseStyles(baseStyles)
    , m_blocks(blocks)
    , m_folds(folds)
    , m_revealed(revealed)
    , m_expanded(expanded)
{
}

InkBlockStyle PaperFinalStyles::style(int block) const
{
    InkBlockStyle style = m_baseStyles.style(block);
    const int start = m_blocks.start(block);
    const int end = m_blocks.end(block, m_source->size());
    // Turns document positions into offsets within the block, clipped to it: a block [100,150) and
    // a range [90,120) give (0,20).
    const auto clampToBlock = [&](TextRange range) {
        return std::pair<int, int> {
            std::max(int(range.location), start) - start, std::min(int(range.end()), end) - start};
    };
    for (const int index : m_blocks.markers(block)) {
        const Markup::Marker &marker = m_markup.markers[index];
        // m_revealed is kept sorted, so a binary search tells whether this marker is shown.
        const bool shown = std::binary_search(m_revealed.begin(), m_revealed.end(), index);
        const QTextCharFormat format = m_markerLooks.look(m_baseFormat, marker, shown);
        const auto [from, to] = clampToBlock(marker.range);
        overlay(style.formats, from, to, [&](const QTextCharFormat *) { return format; });
    }
    const QString &text = *m_source;
    const QList<Fold> &folds = m_folds.list();
    for (const int index : m_blocks.folds(block)) {
        // An open fold leaves its source visible. QList::value gives false past the list's end, so
        // a fold with no entry stays closed.
        if (m_expanded.value(index))
            continue;
        for (const QSharedPointer<MarkdownPaperElement> &element : folds[index].elements) {
            const TextRange range = element->sourceRange();
            if (range.end() <= start || range.location >= end || range.isEmpty())
                continue;
            const qsizetype first = clusterEnd(text, range.location);
            // A source shorter than one character cluster has no first character to carry the
            // element and is left as it is.
            if (range.end() < first)
                continue;
            QTextCharFormat plain = m_baseFormat;
            QTextCharFormat hidden = plain;
            hidden.setProperty(InkAttribute::hiddenGlyph, true);
            const auto [from, to] = clampToBlock(range);
            int at = from;
            // Each line of the source is hidden, but the LineSeparator between lines keeps its
            // format, so the line breaks stay.
            while (at < to) {
                int next = at;
                while (next < to && text[start + next] != QChar::LineSeparator)
                    ++next;
                overlay(style.formats, at, next, [&](const QTextCharFormat *) { return hidden; });
                at = next + 1;
            }
            // Only the block where the element's source starts gets its first cluster overlaid
            // with the element, over the hidden format laid there just before.
            if (range.location >= start) {
                QTextCharFormat shown = plain;
                shown.setProperty(InkAttribute::paperElement,
                    QVariant::fromValue(InkPaperElementPointer(element.staticCast<InkPaperElement>())));
                overlay(style.formats, int(range.location) - start, int(first) - start,
                    [&](const QTextCharFormat *) { return shown; });
            }
        }
    }
    for (const int index : m_blocks.checkboxes(block)) {
        const Markup::TaskCheckbox &box = m_markup.checkboxes[index];
        if (box.range.end() > text.size())
            continue;
        // The toggle range is made block-relative, like the formats.
        const MarkdownTaskCheckboxTag tag {
            int(box.toggleRange.location) - start, int(box.toggleRange.length), box.checked};
        const QVariant value = QVariant::fromValue(tag);
        const auto [from, to] = clampToBlock(box.range);
        // Unlike the marker looks, this keeps the format already there and only adds the checkbox
        // property to it.
        overlay(style.formats, from, to, [&](const QTextCharFormat *existing) {
            QTextCharFormat format = existing ? *existing : QTextCharFormat();
            format.setProperty(InkAttribute::taskCheckbox, value);
            return format;
        });
    }
    return style;
}

quint64 PaperFinalStyles::digest(int block) const
{
    quint64 digest = m_baseStyles.digest(block);
    // Each value is folded in with xor, multiply and add, so the order in which values are mixed
    // changes the result.
    const auto mix
        = [&digest](quint64 value) { digest = (digest ^ value) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL; };
    const int start = m_blocks.start(block);
    for (const int index : m_blocks.markers(block)) {
        const Markup::Marker &marker = m_markup.markers[index];
        // The block-relative location goes in the high 32 bits and the length in the low ones.
        mix(quint64(marker.range.location - start) << 32 | quint64(marker.range.length));
        const bool shown = std::binary_search(m_revealed.begin(), m_revealed.end(), index);
        // The three looks are mixed as distinct values: revealed, replaced, or neither.
        mix(shown ? 1 : marker.replacement ? 2 + quint64(*marker.replacement) : 0x20000);
    }
    const QList<Fold> &folds = m_folds.list();
    for (const int index : m_blocks.folds(block)) {
        mix(m_expanded.value(index) ? 3 : 4);
        for (const QSharedPointer<MarkdownPaperElement> &element : folds[index].elements) {
            // The element's address is mixed in too, so a block given a new element object gets a
            // new digest even when every range is unchanged.
            mix(quintptr(element.data()));
            mix(quint64(element->sourceLocation() - start) << 32 | quint64(element->sourceLength()));
        }
    }
    for (const int index : m_blocks.checkboxes(block)) {
        const Markup::TaskCheckbox &box = m_markup.checkboxes[index];
        mix(quint64(box.range.location - start) << 32 | quint64(box.range.length));
        // The toggle length is shifted up one bit, leaving the low bit for the checked state.
        mix(quint64(box.toggleRange.location - start) << 32 | quint64(box.toggleRange.length) << 1
            | (box.checked ? 1 : 0));
    }
    // A computed digest is never owedDigest, so a block styled just now is never taken for one
    // whose styling is still owed.
    return digest == owedDigest ? owedDigest + 1 : digest;
}
