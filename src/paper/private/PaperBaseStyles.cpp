#include "PaperBaseStyles.h"

#include "InkAttribute.h"
#include "LetterFormatting.h"
#include "MarkdownPaperMarkup.h"
#include "PaperBlockMap.h"
#include "PaperFonts.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Spare room kept by lists of every block's style, for the blocks typing adds.
qsizetype roomFor(qsizetype count)
{
    return count / 64 + 16;
}

// A character's Markdown styling packed into one word: emphasis flags, heading level, quote,
// link and list indent. Equal words look the same, so runs are found by comparing words.
constexpr quint64 emphasisMask = 0xFF;
constexpr int headingShift = 8;
constexpr quint64 headingMask = quint64(0xF) << headingShift;
constexpr quint64 quoteBit = quint64(1) << 12;
constexpr quint64 linkBit = quint64(1) << 13;
constexpr int indentShift = 16;
constexpr quint64 indentMask = quint64(0xFFFF) << indentShift;

TextEmphasis emphasisOf(quint64 key)
{
    return TextEmphasis(qint64(key & emphasisMask));
}
int headingOf(quint64 key)
{
    return int((key & headingMask) >> headingShift);
}
int indentOf(quint64 key)
{
    return int((key & indentMask) >> indentShift);
}

} // namespace

QTextCharFormat PaperBaseStyles::emphasisFormat(const QTextCharFormat &base, TextEmphasis emphasis)
{
    QTextCharFormat format = base;
    format.merge(LetterFormatting::attributes(emphasis));
    format.clearProperty(InkAttribute::emphasis);
    return format;
}

void PaperBaseStyles::clear()
{
    m_styles.clear();
    m_digests.clear();
}

void PaperBaseStyles::build(const QTextCharFormat &base, qreal pixelsPerPoint, const QString &text,
    const MarkdownPaperMarkup &markup, const PaperBlockMap &blocks, int first, int last, int shift)
{
    QList<InkBlockStyle> styles;
    QList<quint64> digests;
    // Built whole, the lists keep room for blocks to come: a long document's first Return would
    // otherwise copy every style into a larger list, touching megabytes of fresh memory.
    const qsizetype count = std::max(last - first + 1, 0);
    const qsizetype room = first == 0 && last == blocks.count() - 1 ? roomFor(count) : 0;
    styles.reserve(count + room);
    digests.reserve(count + room);
    // A word per character is worked out for what is built, so a long span is built a stretch of
    // blocks at a time: for a whole long document the words would outweigh everything it keeps.
    QHash<quint64, QTextCharFormat> formats;
    const QList<int> &starts = blocks.starts();
    for (int from = first; from <= last;) {
        int to = from;
        while (to < last && starts[to + 1] - starts[from] < spanCharacters)
            ++to;
        buildBlocks(base, pixelsPerPoint, text, markup, blocks, from, to, formats, styles, digests);
        from = to + 1;
    }
    if (first == 0 && last == blocks.count() - 1) {
        m_styles = std::move(styles);
        m_digests = std::move(digests);
    } else {
        // In place, so that a long document's styles are moved, not copied.
        const int oldAfter = last + 1 - shift;
        const auto splice = [&](auto &list, auto &fresh) {
            const qsizetype common = std::min<qsizetype>(oldAfter - first, fresh.size());
            std::move(fresh.begin(), fresh.begin() + common, list.begin() + first);
            if (fresh.size() > common)
                list.insert(first + common, fresh.size() - common, {});
            else
                list.remove(first + common, oldAfter - first - common);
            std::move(fresh.begin() + common, fresh.end(), list.begin() + first + common);
        };
        splice(m_styles, styles);
        splice(m_digests, digests);
    }
}

void PaperBaseStyles::buildOnly(const QTextCharFormat &base, qreal pixelsPerPoint, const QString &text,
    const MarkdownPaperMarkup &markup, const PaperBlockMap &blocks, int first, int last)
{
    m_styles = QList<InkBlockStyle>(blocks.count());
    m_digests = QList<quint64>(blocks.count(), 0);
    m_styles.reserve(blocks.count() + roomFor(blocks.count()));
    m_digests.reserve(blocks.count() + roomFor(blocks.count()));
    build(base, pixelsPerPoint, text, markup, blocks, first, last, 0);
}

void PaperBaseStyles::buildBlocks(const QTextCharFormat &base, qreal pixelsPerPoint, const QString &text,
    const MarkdownPaperMarkup &markup, const PaperBlockMap &blocks, int firstBlock, int lastBlock,
    QHash<quint64, QTextCharFormat> &formats, QList<InkBlockStyle> &blockStyles, QList<quint64> &blockDigests)
{
    using Markup = MarkdownPaperMarkup;
    const QList<int> &starts = blocks.starts();
    // Keys are worked out for the characters of the blocks asked for only.
    const qsizetype length = text.size();
    const qsizetype spanStart = starts.value(firstBlock);
    // An empty block takes its look from its line feed, so the span ends past the last one's.
    const qsizetype spanEnd = lastBlock + 1 < starts.size() ? starts[lastBlock + 1] : length;
    std::vector<quint64> keys(size_t(std::max<qsizetype>(spanEnd - spanStart, 0)), 0);
    const auto each = [&](TextRange range, const std::function<void(quint64 &)> &change) {
        const qsizetype from = std::clamp<qsizetype>(range.location, spanStart, spanEnd);
        const qsizetype to = std::clamp<qsizetype>(range.end(), from, spanEnd);
        for (qsizetype i = from; i < to; ++i)
            change(keys[size_t(i - spanStart)]);
    };
    // The styles of a top-level block lie in it and come after those of the blocks above, so only
    // those of the top-level blocks the span meets are looked at.
    const QList<Markup::Block> &tops = markup.blocks;
    const auto startsBefore = [&](qsizetype position) {
        return std::partition_point(tops.cbegin(), tops.cend(), [position](const Markup::Block &top) {
            return top.start < position;
        }) - tops.cbegin();
    };
    const auto stylesFrom = [&](qsizetype position) {
        return std::partition_point(markup.styles.cbegin(), markup.styles.cend(),
                   [position](const Markup::StyledRange &styled) { return styled.range.location < position; })
            - markup.styles.cbegin();
    };
    qsizetype stylesBegin = 0;
    qsizetype stylesEnd = markup.styles.size();
    if (!tops.isEmpty() && tops.front().start == 0) {
        const qsizetype top = std::partition_point(tops.cbegin(), tops.cend(),
                                  [&](const Markup::Block &block) { return block.start <= spanStart; })
            - tops.cbegin() - 1;
        stylesBegin = stylesFrom(tops[std::max<qsizetype>(top, 0)].start);
        const qsizetype after = startsBefore(spanEnd);
        if (after < tops.size())
            stylesEnd = std::max(stylesBegin, stylesFrom(tops[after].start));
    }
    for (qsizetype i = stylesBegin; i < stylesEnd; ++i) {
        const Markup::StyledRange &styled = markup.styles[i];
        if (styled.range.end() <= spanStart || styled.range.location >= spanEnd)
            continue;
        if (const auto *emphasis = std::get_if<Markup::Emphasis>(&styled.style)) {
            const quint64 flags = quint64(emphasis->flags.rawValue) & emphasisMask;
            each(styled.range, [flags](quint64 &key) { key |= flags; });
        } else if (const auto *heading = std::get_if<Markup::Heading>(&styled.style)) {
            const quint64 level = quint64(std::clamp(heading->level, 1, 6)) << headingShift;
            const quint64 bold = quint64(TextEmphasis::bold.rawValue);
            each(styled.range, [=](quint64 &key) { key = (key & ~headingMask) | level | bold; });
        } else if (const auto *list = std::get_if<Markup::List>(&styled.style)) {
            const int indent = std::clamp(list->markerWidth + 2 * (std::max(list->depth, 1) - 1), 0, 0xFFFF);
            const quint64 bits = quint64(indent) << indentShift;
            each(styled.range, [bits](quint64 &key) { key = (key & ~indentMask) | bits; });
        } else if (std::holds_alternative<Markup::Quote>(styled.style)) {
            each(styled.range, [](quint64 &key) { key |= quoteBit; });
        } else if (std::holds_alternative<Markup::CodeBlock>(styled.style)) {
            const quint64 code = quint64(TextEmphasis::code.rawValue);
            each(styled.range, [code](quint64 &key) { key |= code; });
        } else {
            each(styled.range, [](quint64 &key) { key |= linkBit; });
        }
    }

    const QFont baseFont = base.font();
    const qreal baseSize = pointSize(baseFont) * (baseFont.pointSizeF() > 0 ? pixelsPerPoint : 1.0);
    const auto formatFor = [&](quint64 key) -> const QTextCharFormat & {
        auto found = formats.find(key);
        if (found != formats.end())
            return *found;
        const TextEmphasis emphasis = emphasisOf(key);
        QTextCharFormat format = emphasisFormat(base, emphasis);
        if (base.hasProperty(QTextFormat::FontFamilies) || base.hasProperty(QTextFormat::FontPointSize)) {
            QFont font = format.font();
            if (emphasis.contains(TextEmphasis::code)) {
                QFont mono = monospacedFont();
                mono.setPointSizeF(0.92 * pointSize(font));
                mono.setWeight(emphasis.contains(TextEmphasis::bold) ? QFont::Bold : QFont::Normal);
                mono.setItalic(font.italic());
                mono.setStrikeOut(font.strikeOut());
                font = mono;
            }
            if (const int level = headingOf(key))
                font.setPointSizeF(((6 - level) * 0.12 + 1.08) * pointSize(font));
            format.setFont(font);
        }
        if (key & quoteBit)
            format.setForeground(withAlpha(inkOf(base), quoteAlpha));
        if (key & linkBit)
            format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        return *formats.insert(key, format);
    };

    const auto keyAt = [&](qsizetype position) { return keys[size_t(position - spanStart)]; };
    for (int block = firstBlock; block <= lastBlock; ++block) {
        const int start = starts[block];
        const int end = blocks.end(block, length);
        InkBlockStyle style;
        if (start < length) {
            const quint64 first = keyAt(start);
            if (headingOf(first)) {
                style.spacingBefore = 0.44 * baseSize;
                style.spacingAfter = 0.18 * baseSize;
            }
            if (first & quoteBit)
                style.headIndent = 0.85 * baseSize;
            if (const int indent = indentOf(first))
                style.headIndent += indent * baseSize * 0.53;
        }
        // Everything the block's look is made of, mixed so that no part cancels another (a block
        // whose one run changed its key must not digest as before).
        quint64 digest = 0xcbf29ce484222325ULL;
        const auto mix = [&digest](quint64 value) {
            digest = (digest ^ value) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL;
        };
        mix(start < length ? keyAt(start) : 0);
        int at = start;
        while (at < end) {
            const quint64 key = keyAt(at);
            int next = at + 1;
            while (next < end && keyAt(next) == key)
                ++next;
            if (key != 0) {
                style.formats.append({at - start, next - at, formatFor(key)});
                mix(key);
                mix(quint64(at - start) << 32 | quint64(next - at));
            }
            at = next;
        }
        blockStyles.append(std::move(style));
        blockDigests.append(digest);
    }
}
