#include "MarkdownPaperRescan.h"

#include "MarkdownParser.h"
#include "private/MarkdownDefinitionProbes.h"

#include <QElapsedTimer>
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

using Markup = MarkdownPaperMarkup;
using Labels = MarkdownReferenceLabels;

// Lines end at "\n", "\r" or "\r\n", as the parser reads them.
bool isLineStart(const QString &text, qsizetype at)
{
    if (at <= 0 || at > text.size())
        return at == 0;
    const QChar before = text[at - 1];
    return before == u'\n' || (before == u'\r' && (at == text.size() || text[at] != u'\n'));
}

qsizetype lineStart(const QString &text, qsizetype at)
{
    at = std::clamp<qsizetype>(at, 0, text.size());
    while (!isLineStart(text, at))
        --at;
    return at;
}

// The start of the line after the one holding `at`, or the end of the text.
qsizetype nextLineStart(const QString &text, qsizetype at)
{
    const qsizetype size = text.size();
    while (at < size && text[at] != u'\n' && text[at] != u'\r')
        ++at;
    if (at < size)
        at += text[at] == u'\r' && at + 1 < size && text[at + 1] == u'\n' ? 2 : 1;
    return at;
}

TextRange shifted(TextRange range, qsizetype by)
{
    return {range.location + by, range.length};
}

void shift(Markup::StyledRange &item, qsizetype by)
{
    item.range = shifted(item.range, by);
}
void shift(Markup::Marker &item, qsizetype by)
{
    item.range = shifted(item.range, by);
    if (item.inlineRange)
        item.inlineRange = shifted(*item.inlineRange, by);
}
void shift(Markup::TaskCheckbox &item, qsizetype by)
{
    item.range = shifted(item.range, by);
    item.toggleRange = shifted(item.toggleRange, by);
}
void shift(Markup::Image &item, qsizetype by)
{
    item.range = shifted(item.range, by);
}
void shift(Markup::Table &item, qsizetype by)
{
    item.range = shifted(item.range, by);
    item.separator = shifted(item.separator, by);
    item.separatorSource.range = shifted(item.separatorSource.range, by);
    for (Markup::Table::Row &row : item.rows) {
        row.range = shifted(row.range, by);
        row.source.range = shifted(row.source.range, by);
    }
}
void shift(Markup::Block &item, qsizetype by)
{
    item.start += by;
    item.labelsFrom += by;
}

// Where an item begins, all of its ranges together.
qsizetype startOf(const Markup::StyledRange &item)
{
    return item.range.location;
}
qsizetype startOf(const Markup::Marker &item)
{
    return item.inlineRange ? std::min(item.range.location, item.inlineRange->location) : item.range.location;
}
qsizetype startOf(const Markup::TaskCheckbox &item)
{
    return item.range.location;
}
qsizetype startOf(const Markup::Image &item)
{
    return item.range.location;
}
qsizetype startOf(const Markup::Table &item)
{
    return item.range.location;
}
qsizetype startOf(const Markup::Block &item)
{
    return item.start;
}

// The items of a block lie inside it and come after those of the blocks above, so the items
// from a block start on are found by bisection.
template<typename Item> qsizetype firstFrom(const QList<Item> &items, qsizetype position)
{
    return std::partition_point(items.cbegin(), items.cend(), [position](const Item &item) {
        return startOf(item) < position;
    }) - items.cbegin();
}

// Replaces the items that start in [from, to) of the old text by those of `fresh` that start in
// [freshFrom, freshTo), moved by `freshShift`, and moves the items after by `delta`; in place, so
// that a long document's items are moved once at most, not copied.
template<typename Item>
void splice(QList<Item> &items, const QList<Item> &fresh, qsizetype freshFrom, qsizetype freshTo,
    qsizetype freshShift, qsizetype from, qsizetype to, qsizetype delta)
{
    const qsizetype size = items.size();
    const qsizetype insideStart = firstFrom(items, from);
    const qsizetype firstAfter = firstFrom(items, to);
    const qsizetype freshStart = firstFrom(fresh, freshFrom);
    const qsizetype freshCount = firstFrom(fresh, freshTo) - freshStart;
    const qsizetype grow = freshCount - (firstAfter - insideStart);
    if (delta != 0) {
        // Through the data once: QList's operator[] would check for sharing at every item.
        Item *data = items.data();
        for (qsizetype i = firstAfter; i < size; ++i)
            shift(data[i], delta);
    }
    // QList moves what follows as a block where the items allow it, rather than one by one.
    if (grow > 0)
        items.insert(firstAfter, grow, Item {});
    else if (grow < 0)
        items.remove(firstAfter + grow, -grow);
    for (qsizetype i = 0; i < freshCount; ++i) {
        Item item = fresh[freshStart + i];
        shift(item, freshShift);
        items[insideStart + i] = std::move(item);
    }
}

// A footnote's definition stays only while something refers to it.
// Adds the sorted keys `more` to the sorted keys `keys`.
void addKeys(QList<quint64> &keys, const QList<quint64> &more)
{
    for (const quint64 key : more) {
        const auto at = std::lower_bound(keys.begin(), keys.end(), key);
        if (at == keys.end() || *at != key)
            keys.insert(at, key);
    }
}

QStringList footnotes(const QStringList &labels)
{
    QStringList found;
    for (const QString &label : labels) {
        if (Labels::isFootnote(label))
            found.append(label);
    }
    return found;
}

Labels merged(const Labels &a, const Labels &b)
{
    Labels both;
    std::set_union(a.defined.cbegin(), a.defined.cend(), b.defined.cbegin(), b.defined.cend(),
        std::back_inserter(both.defined));
    std::set_union(
        a.used.cbegin(), a.used.cend(), b.used.cbegin(), b.used.cend(), std::back_inserter(both.used));
    std::set_union(a.definedKeys.cbegin(), a.definedKeys.cend(), b.definedKeys.cbegin(), b.definedKeys.cend(),
        std::back_inserter(both.definedKeys));
    std::set_union(a.usedKeys.cbegin(), a.usedKeys.cend(), b.usedKeys.cbegin(), b.usedKeys.cend(),
        std::back_inserter(both.usedKeys));
    both.unsure = a.unsure || b.unsure;
    both.definedBits = a.definedBits | b.definedBits;
    both.usedBits = a.usedBits | b.usedBits;
    return both;
}

// Whether a block's definitions or uses bear on a region's: it defines what the region uses, or
// uses the footnotes the region defines (a footnote is kept only while something refers to it).
bool bearsOn(const Labels &block, const Labels &region, const QList<quint64> &regionFootnoteKeys,
    const Labels::Bits &regionFootnoteBits)
{
    if (block.isEmpty())
        return false;
    if (block.unsure || region.unsure)
        return !region.isEmpty();
    return ((block.definedBits & region.usedBits) && Labels::meets(block.definedKeys, region.usedKeys))
        || ((block.usedBits & regionFootnoteBits) && Labels::meets(block.usedKeys, regionFootnoteKeys));
}

// Whether keys `a` hold a footnote's listed in `b`, both sorted; without making a list, as it is
// asked of every block.
bool definesFootnoteOf(const QList<quint64> &a, const QList<quint64> &b)
{
    for (const quint64 key : a) {
        if ((key & 1) && std::binary_search(b.cbegin(), b.cend(), key))
            return true;
    }
    return false;
}

// Whether a use of a footnote in `text` may turn out link text, or be swallowed by a link, as
// other labels are defined: "[^1][a]", or "[^1 [a]]" where "[a]" is a link. Code or HTML may hide
// the bracket's end, so they count too.
bool footnoteMayBeLinkText(QStringView text)
{
    for (qsizetype open = text.indexOf(u"[^"); open >= 0; open = text.indexOf(u"[^", open + 2)) {
        qsizetype i = open + 2;
        while (i < text.size() && text[i] != u']' && text[i] != u'[' && text[i] != u'`' && text[i] != u'<')
            i += text[i] == u'\\' ? 2 : 1;
        if (i >= text.size() || text[i] != u']' || (i + 1 < text.size() && text[i + 1] == u'['))
            return true;
    }
    return false;
}

// Whether the block whose first line is parsed after a region (`line` its labels) need not be
// placed ahead of it as well: it defines only footnotes, all on that line, so the line defines
// them in place (a footnote's use reads only whether it is defined), and it uses none of the
// footnotes the region defines (`own`). Placed ahead, it would define them twice, and the parser
// would drop the copy on the line, so the parse would never agree there.
bool definesOnlyOnFirstLine(const Labels &block, const Labels &line, const Labels &own)
{
    if (block.unsure || line.unsure || own.unsure || block.defined.isEmpty())
        return false;
    const bool inPlace
        = std::all_of(block.defined.cbegin(), block.defined.cend(), [&line](const QString &label) {
              return Labels::isFootnote(label)
                  && std::binary_search(line.defined.cbegin(), line.defined.cend(), label);
          });
    return inPlace && !Labels::meets(block.usedKeys, Labels::footnoteKeys(own.definedKeys));
}

// The text before an edit, told by the text after it and what the edit replaced, so that a long
// document is neither copied nor compared whole for every key.
class TextBefore {
public:
    TextBefore(const QString &now, qsizetype editStart, qsizetype editEnd, QStringView replaced)
        : m_now(now)
        , m_editStart(editStart)
        , m_replacedEnd(editStart + replaced.size())
        , m_delta(editEnd - m_replacedEnd)
        , m_replaced(replaced)
    {
    }

    qsizetype size() const { return m_now.size() - m_delta; }
    bool startsWithByteOrderMark() const { return size() > 0 && at(0) == QChar(0xFEFF); }

    // Appends [from, from + length) of the text before to `out`.
    void appendTo(QString &out, qsizetype from, qsizetype length) const
    {
        const qsizetype end = from + length;
        if (from < m_editStart)
            out += QStringView(m_now).mid(from, std::min(end, m_editStart) - from);
        const qsizetype inFrom = std::max(from, m_editStart);
        const qsizetype inTo = std::min(end, m_replacedEnd);
        if (inFrom < inTo)
            out += m_replaced.mid(inFrom - m_editStart, inTo - inFrom);
        const qsizetype tail = std::max(from, m_replacedEnd);
        if (tail < end)
            out += QStringView(m_now).mid(tail + m_delta, end - tail);
    }
    QString mid(qsizetype from, qsizetype length) const
    {
        QString out;
        out.reserve(length);
        appendTo(out, from, length);
        return out;
    }

private:
    QChar at(qsizetype i) const
    {
        if (i < m_editStart)
            return m_now[i];
        if (i < m_replacedEnd)
            return m_replaced[i - m_editStart];
        return m_now[i + m_delta];
    }

    const QString &m_now;
    const qsizetype m_editStart;
    const qsizetype m_replacedEnd;
    const qsizetype m_delta; // how much longer the text after is
    const QStringView m_replaced;
};

// Scans stretches of a text again into a markup whose blocks are those of `old` (moved by
// `delta` from the block `movedFrom` on, as the text after an edit moved them).
class Rescanner {
public:
    // `touching` keeps what the stretches' definitions and uses named, for the blocks they reach.
    Rescanner(Markup &markup, const TextBefore &old, const QString &now, bool touching)
        : m_markup(markup)
        , m_old(old)
        , m_now(now)
        , m_touching(touching)
    {
    }

    // Scans the blocks [first, last) again, the region [from, ...) of the new text, until the
    // parse meets one of the old block starts after `settled` (old text) with the parser afresh
    // there; moves everything after by `delta`. Gives the region scanned, or none when only a
    // full scan can tell.
    std::optional<TextRange> rescan(qsizetype first, qsizetype settled, qsizetype delta)
    {
        const QList<Markup::Block> &blocks = m_markup.blocks;
        const qsizetype from = blocks[first].start;
        // The first old block start past the edit where the lines are whole in both texts.
        qsizetype candidate = first + 1;
        while (candidate < blocks.size()
            && (blocks[candidate].start < settled || !isLineStart(m_now, blocks[candidate].start + delta)))
            ++candidate;
        for (qsizetype step = 1;; step *= 2) {
            const bool toEnd = candidate >= blocks.size();
            const qsizetype oldTo = toEnd ? m_old.size() : blocks[candidate].start;
            const qsizetype to = toEnd ? m_now.size() : oldTo + delta;
            const Labels newLabels(QStringView(m_now).mid(from, to - from));
            // What the old blocks named counts only for the definitions an edit touched.
            Labels both = newLabels;
            if (m_touching) {
                for (qsizetype i = first; i < std::min(candidate, blocks.size()); ++i)
                    both = merged(both, blocks[i].labels);
            }
            // The line where the parse must meet the old one is parsed too: a footnote defined
            // there shows as a block only with what refers to it.
            const Labels lineLabels
                = toEnd ? Labels() : Labels(QStringView(m_now).mid(to, nextLineStart(m_now, to) - to));
            const Labels contextLabels = merged(newLabels, lineLabels);
            // That line is cut from the rest of its paragraph, so a footnote it seems to refer
            // to may not be referred to in the text: the parse goes on past it.
            if (!toEnd && Labels::meets(lineLabels.usedKeys, Labels::footnoteKeys(newLabels.definedKeys))) {
                candidate = std::min(candidate + step, blocks.size());
                continue;
            }

            Markup fresh;
            qsizetype offset = 0;
            const Outcome outcome
                = parse(first, candidate, from, to, contextLabels, newLabels, lineLabels, fresh, offset);
            if (outcome == Outcome::unsure)
                return std::nullopt;

            if (outcome == Outcome::agreed) {
                if (m_touching) {
                    for (qsizetype i = first; i < std::min(candidate, blocks.size()); ++i)
                        addKeys(m_referredBefore, blocks[i].refersTo);
                }
                // To the end, everything from the region's start is replaced.
                constexpr qsizetype beyond = std::numeric_limits<qsizetype>::max();
                const qsizetype freshEnd = toEnd ? beyond : offset + (to - from);
                const qsizetype oldEnd = toEnd ? beyond : oldTo;
                const qsizetype freshShift = from - offset;
                splice(m_markup.styles, fresh.styles, offset, freshEnd, freshShift, from, oldEnd, delta);
                splice(m_markup.markers, fresh.markers, offset, freshEnd, freshShift, from, oldEnd, delta);
                splice(
                    m_markup.checkboxes, fresh.checkboxes, offset, freshEnd, freshShift, from, oldEnd, delta);
                splice(m_markup.images, fresh.images, offset, freshEnd, freshShift, from, oldEnd, delta);
                splice(m_markup.tables, fresh.tables, offset, freshEnd, freshShift, from, oldEnd, delta);
                splice(m_markup.blocks, fresh.blocks, offset, freshEnd, freshShift, from, oldEnd, delta);
                m_markup.blocksReplaced(from, oldEnd, delta);
                const qsizetype after = firstFrom(m_markup.blocks, to);
                qsizetype regionFirst = firstFrom(m_markup.blocks, from);
                qsizetype labelsFrom = from;
                // A footnote dropped at the region's start leaves its text to the block above.
                if (regionFirst > 0
                    && (regionFirst == m_markup.blocks.size()
                        || m_markup.blocks[regionFirst].start != from)) {
                    --regionFirst;
                    labelsFrom = m_markup.blocks[regionFirst].start;
                }
                m_markup.labelBlocks(
                    QStringView(m_now).mid(labelsFrom, to - labelsFrom), regionFirst, labelsFrom, after);
                if (!m_touching)
                    return TextRange {from, to - from};
                for (qsizetype i = firstFrom(m_markup.blocks, from); i < after; ++i)
                    addKeys(m_referredAfter, m_markup.blocks[i].refersTo);
                // Of the definitions named, only those that read otherwise now reach their uses.
                Labels touched = both;
                m_definesLabels = m_definesLabels || !both.defined.isEmpty() || both.unsure;
                const bool byteOrderMark = from == 0
                    && ((!m_now.isEmpty() && m_now.front() == QChar(0xFEFF))
                        || m_old.startsWithByteOrderMark());
                if (!both.unsure && !both.defined.isEmpty() && !byteOrderMark) {
                    const QString was = m_old.mid(from, oldTo - from);
                    const QStringView now = QStringView(m_now).mid(from, to - from);
                    // A footnote's uses read the same defined or not, so they are not probed;
                    // but which of them refer to it decides whether a definition shows, so the
                    // stretch's own footnotes reach their uses all the same.
                    QStringList probed;
                    const std::optional<QSet<QString>> near
                        = MarkdownDefinitionProbes::definedFromEdit(was, now);
                    for (const QString &label : std::as_const(both.defined)) {
                        if (!Labels::isFootnote(label) && (!near || near->contains(label)))
                            probed.append(label);
                    }
                    touched.defined = probed.isEmpty() ? QStringList()
                                                       : MarkdownDefinitionProbes::changed(was, now, probed);
                    touched.defined += footnotes(both.defined);
                    std::sort(touched.defined.begin(), touched.defined.end());
                    touched.defined.erase(
                        std::unique(touched.defined.begin(), touched.defined.end()), touched.defined.end());
                    touched.definedKeys = Labels::keys(touched.defined);
                    touched.definedBits = Labels::bits(touched.definedKeys);
                }
                m_touched = merged(m_touched, touched);
                return TextRange {from, to - from};
            }
            if (toEnd)
                return std::nullopt;

            candidate = std::min(candidate + step, blocks.size());
        }
    }

    // What the definitions and uses of the stretches scanned named, before and after.
    const Labels &touched() const { return m_touched; }
    // The footnotes the parser found referred to in the stretches scanned, before and after.
    const QList<quint64> &referredBefore() const { return m_referredBefore; }
    const QList<quint64> &referredAfter() const { return m_referredAfter; }
    // Whether the stretches scanned define a label, before or after.
    bool definesLabels() const { return m_definesLabels; }

    // The stretches of the old text that the blocks `indexes` take.
    QList<TextRange> spans(const QList<qsizetype> &indexes) const
    {
        const QList<Markup::Block> &blocks = m_markup.blocks;
        QList<TextRange> found;
        for (const qsizetype i : indexes) {
            const qsizetype start = blocks[i].start;
            const qsizetype end = i + 1 < blocks.size() ? blocks[i + 1].start : m_old.size();
            found.append({start, end - start});
        }
        return found;
    }

    // What the last parse read ahead of its region.
    const QList<TextRange> &placed() const { return m_placed; }

    // The blocks parsed ahead of the blocks [first, next) for their `labels` (`own` the region's
    // alone, `line` those of the line at its end): those defining what it uses, or using the
    // footnotes it defines. None when only a full scan can tell.
    std::optional<QList<qsizetype>> ahead(
        qsizetype first, qsizetype next, const Labels &labels, const Labels &own, const Labels &line) const
    {
        const QList<Markup::Block> &blocks = m_markup.blocks;
        QList<qsizetype> placed;
        if (labels.isEmpty())
            return placed;
        const QList<quint64> regionFootnotes = Labels::footnoteKeys(labels.definedKeys);
        const Labels::Bits regionFootnoteBits = Labels::bits(regionFootnotes);
        // A label with a caret may name a link too ("[^1\n]: /u" defines one), and the line may
        // define nothing at all: below it the block must not define the label again.
        const auto definedBelowFirstLine = [&] {
            const qsizetype end = next + 1 < blocks.size() ? blocks[next + 1].start : m_old.size();
            const QString block = m_old.mid(blocks[next].start, end - blocks[next].start);
            const qsizetype below = block.indexOf(u'\n');
            return below >= 0
                && Labels::meets(
                    Labels(QStringView(block).mid(below + 1)).definedKeys, blocks[next].labels.definedKeys);
        };
        const bool nextDefinedInPlace = next < blocks.size()
            && definesOnlyOnFirstLine(blocks[next].labels, line, own) && !definedBelowFirstLine();
        const auto outside
            = [&](qsizetype i) { return !(i >= first && i < next) && !(i == next && nextDefinedInPlace); };
        // Whether "[^1]" in a block read ahead refers to the region's footnote may depend on the
        // definitions of its other labels ("[^1][a]" is a link where "a" is defined), so those
        // are read ahead too.
        Labels wanted = labels;
        if (regionFootnoteBits) {
            for (const qsizetype i : m_markup.blocksNaming({}, regionFootnotes)) {
                const Labels &block = blocks[i].labels;
                if (!outside(i) || block.isEmpty()
                    || !(block.unsure
                        || ((block.usedBits & regionFootnoteBits)
                            && Labels::meets(block.usedKeys, regionFootnotes))))
                    continue;
                const qsizetype end = i + 1 < blocks.size() ? blocks[i + 1].start : m_old.size();
                if (!footnoteMayBeLinkText(m_old.mid(blocks[i].start, end - blocks[i].start)))
                    continue;
                Labels uses;
                uses.used = block.used;
                uses.usedKeys = block.usedKeys;
                uses.usedBits = block.usedBits;
                wanted = merged(wanted, uses);
            }
        }
        // A long region names so many labels that their bits say little: its labels are looked
        // up by hash instead, each block's few against them.
        const bool many = wanted.used.size() + regionFootnotes.size() > 32;
        QSet<quint64> used;
        QSet<quint64> regionFootnoteSet;
        if (many) {
            used = QSet<quint64>(wanted.usedKeys.cbegin(), wanted.usedKeys.cend());
            regionFootnoteSet = QSet<quint64>(regionFootnotes.cbegin(), regionFootnotes.cend());
        }
        const auto bears = [&](const Labels &block) {
            if (!many)
                return bearsOn(block, wanted, regionFootnotes, regionFootnoteBits);
            if (block.isEmpty())
                return false;
            if (block.unsure || wanted.unsure)
                return !wanted.isEmpty();
            const auto in
                = [](const QSet<quint64> &set) { return [&set](quint64 key) { return set.contains(key); }; };
            return std::any_of(block.definedKeys.cbegin(), block.definedKeys.cend(), in(used))
                || std::any_of(block.usedKeys.cbegin(), block.usedKeys.cend(), in(regionFootnoteSet));
        };
        // Only the blocks naming what the region uses or defines can bear on it; with labels it
        // cannot tell, every block may.
        QList<qsizetype> naming;
        if (wanted.unsure) {
            naming.resize(blocks.size());
            std::iota(naming.begin(), naming.end(), 0);
        } else {
            naming = m_markup.blocksNaming(wanted.usedKeys, regionFootnotes);
        }
        for (const qsizetype i : std::as_const(naming)) {
            if (i >= first && i < next)
                continue;
            if (i == next && nextDefinedInPlace)
                continue;
            if (!bears(blocks[i].labels))
                continue;
            // A definition after the region loses to one in it, but would win placed before.
            if (i > first && (own.unsure || blocks[i].labels.unsure)
                && !(own.defined.isEmpty() || blocks[i].labels.defined.isEmpty()))
                return std::nullopt;
            if (i > first && Labels::meets(blocks[i].labels.definedKeys, own.definedKeys))
                return std::nullopt;
            placed.append(i);
        }
        return placed;
    }

private:
    enum class Outcome { agreed, disagreed, unsure };

    // Parses [from, to) of the new text, and the line at `to`, after the blocks that bear on
    // `labels`; `own` are the region's alone. `offset` is where the region starts in what was
    // parsed. Agreed when the parser opens a block at `to` (or `to` is the end).
    Outcome parse(qsizetype first, qsizetype next, qsizetype from, qsizetype to, const Labels &labels,
        const Labels &own, const Labels &line, Markup &fresh, qsizetype &offset)
    {
        const std::optional<QList<qsizetype>> placed = ahead(first, next, labels, own, line);
        if (!placed)
            return Outcome::unsure;
        QString input;
        m_placed = spans(*placed);
        for (const TextRange &span : std::as_const(m_placed)) {
            m_old.appendTo(input, span.location, span.length);
            // Closes every container the block leaves open, so that the next one, or the
            // region, starts afresh as it does in place.
            input += u"\n\nz\n\n"_qs;
        }
        if (!input.isEmpty()) {
            // Only the start of the whole input skips a byte-order mark.
            if (from == 0 && !m_now.isEmpty() && m_now.front() == QChar(0xFEFF))
                return Outcome::unsure;
        } else if (from > 0) {
            // Below the first line, so that a byte-order mark there is read as in the text.
            input = u"\n"_qs;
        }
        offset = input.size();
        const bool readAhead = offset > 1;
        const qsizetype end = to < m_now.size() ? nextLineStart(m_now, to) : to;
        input += QStringView(m_now).mid(from, end - from);
        fresh = Markup(input);
        if (fresh.bracketWalkBound > Markup::bracketWalkGranted)
            return Outcome::unsure;
        const auto startsBlock = [&](qsizetype position) {
            const qsizetype at = firstFrom(fresh.blocks, position);
            return at < fresh.blocks.size() && fresh.blocks[at].start == position;
        };
        // Something in the blocks above swallowed the region: scan it whole. A region that
        // starts with a footnote nothing refers to any more starts no block, though the parser
        // starts afresh there: the line closing what the blocks above left open stands alone.
        const bool afresh = from > 0 && (!readAhead || startsBlock(offset - 3));
        if (!startsBlock(offset) && !(offset == 0 && from == 0) && !(afresh && startsFootnote(from)))
            return Outcome::unsure;

        if (to < m_now.size() && !startsBlock(offset + (to - from)))
            return Outcome::disagreed;
        return Outcome::agreed;
    }

    // Whether the new text's line at `from` opens with a footnote's definition.
    bool startsFootnote(qsizetype from) const
    {
        const QStringView line = QStringView(m_now).mid(from, nextLineStart(m_now, from) - from);
        return line.startsWith(u"[^") && line.indexOf(u"]:") > 2;
    }

    Markup &m_markup;
    const TextBefore &m_old;
    const QString &m_now;
    const bool m_touching;
    Labels m_touched;
    QList<quint64> m_referredBefore;
    QList<quint64> m_referredAfter;
    bool m_definesLabels = false;
    QList<TextRange> m_placed;
};

// The start of the nearest line above `at` that is blank as the bracket walk counts lines (split
// at line feeds, blanks and carriage returns only), or 0.
qsizetype blankLineBefore(const QString &text, qsizetype at)
{
    qsizetype end = text.lastIndexOf(u'\n', std::max<qsizetype>(at - 1, 0));
    while (end > 0) {
        const qsizetype start = text.lastIndexOf(u'\n', end - 1) + 1;
        const QStringView line = QStringView(text).mid(start, end - start);
        if (std::all_of(
                line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; }))
            return start;
        end = start - 1;
    }
    return 0;
}

// The end of the nearest blank line below the line holding `at`, or the end of the text.
qsizetype blankLineAfter(const QString &text, qsizetype at)
{
    qsizetype start = text.indexOf(u'\n', at);
    while (start >= 0) {
        ++start;
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).mid(start, end - start);
        if (std::all_of(
                line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; }))
            return end;
        start = end < text.size() ? end : -1;
    }
    return text.size();
}

// A region as whole lines, the last one's terminator left out.
TextRange wholeLines(const QString &text, TextRange region)
{
    qsizetype end = region.end();
    if (region.isEmpty()) {
        // Nothing was left of what changed: the line where it stood.
        end = nextLineStart(text, region.location);
    }
    if (end > region.location && end < text.size() && isLineStart(text, end)) {
        --end;
        if (end > region.location && text[end] == u'\n' && text[end - 1] == u'\r')
            --end;
    }
    return {region.location, end - region.location};
}

// Where a run of definitions closing the text starts: the line after the blank line above
// them, when every line from there on names a label before "]:" and the run is no longer than a
// piece; the end of the text otherwise.
qsizetype definitionsAtTheEnd(const QString &text, qsizetype piece)
{
    qsizetype end = text.size();
    if (end > 0 && text[end - 1] == u'\n')
        --end;
    qsizetype found = -1;
    while (end > 0) {
        const qsizetype begin = text.lastIndexOf(u'\n', end - 1) + 1;
        const QStringView line = QStringView(text).mid(begin, end - begin).trimmed();
        if (line.isEmpty()) {
            if (found >= 0)
                return found;
        } else if (line.startsWith(u'[') && line.contains(u"]:"_qs) && text.size() - begin <= piece) {
            found = begin;
        } else {
            break;
        }
        end = begin - 1;
    }
    return text.size();
}

// Which of the footnotes `before` and `after` (sorted keys) the blocks of `markup` outside
// `region` refer to, each list cut to those found. For `after`, only blocks that nothing the edit
// changed (`changedKeys`) can scan again count, as they refer to the same after it.
void keepReferredOutside(const Markup &markup, TextRange region, const QList<quint64> &changedKeys,
    const Labels::Bits &changedBits, QList<quint64> &before, QList<quint64> &after)
{
    QList<quint64> foundBefore;
    QList<quint64> foundAfter;
    const auto find
        = [](const QList<quint64> &wanted, const QList<quint64> &refersTo, QList<quint64> &found) {
              for (const quint64 key : wanted) {
                  if (std::binary_search(refersTo.cbegin(), refersTo.cend(), key))
                      addKeys(found, {key});
              }
          };
    for (const Markup::Block &block : markup.blocks) {
        if (foundBefore.size() == before.size() && foundAfter.size() == after.size())
            break;
        if (block.refersTo.isEmpty() || (region.location <= block.start && block.start < region.end()))
            continue;
        find(before, block.refersTo, foundBefore);
        if (!block.labels.unsure && Labels::footnoteKeys(block.labels.definedKeys).isEmpty()
            && !((block.labels.usedBits & changedBits) && Labels::meets(block.labels.usedKeys, changedKeys)))
            find(after, block.refersTo, foundAfter);
    }
    before = foundBefore;
    after = foundAfter;
}

} // namespace

// The markup of a text in pieces, a step at a time; parsed whole when the pieces cannot tell.
struct MarkdownPaperRescan::Whole::State {
    struct Piece {
        TextRange region;
        QList<TextRange> placed;
    };
    enum class Phase { measure, start, pieces, check, whole, done };

    State(QString source, qsizetype pieceSize)
        : text(std::move(source))
        , piece(pieceSize)
    {
    }

    const QString text;
    const qsizetype piece;
    Phase phase = Phase::measure;
    qint64 walk = 0; // the bracket walk of the text
    Markup markup;
    std::optional<TextBefore> same;
    std::optional<Rescanner> scanner;
    QList<Piece> scanned;
    qsizetype from = 0; // the next piece starts here
    qsizetype checked = 0; // the next piece to check
    qsizetype tail = 0;
    std::optional<TextRange> holderRange;
    Labels holderOwn;
    qsizetype pieces = 0;

    // One step: the bracket walk, the tables and cuts, one piece, or one piece checked. False
    // on what only a whole parse can tell.
    bool step();
    bool measure();
    bool begin();
    void finishPieces();
    bool check(const Piece &done);
};

bool MarkdownPaperRescan::Whole::State::measure()
{
    if (piece <= 0 || text.size() <= 2 * piece)
        return false;
    walk = Markup::bracketWalk(text);
    return walk <= Markup::bracketWalkGranted;
}

bool MarkdownPaperRescan::Whole::State::begin()
{
    if (!MarkdownParser::tablesAffordableInAnyPart(text.toUtf8()))
        return false;

    // Places to try cutting at, a few to a piece: line starts after a blank line. Each is a
    // block with no labels, so that nothing below the piece is parsed ahead of it; the parse
    // checks that it starts a block, and replaces them with the blocks it finds.
    markup.bracketWalkBound = walk;
    markup.blocks.append(Markup::Block {});
    const qsizetype spacing = std::max<qsizetype>(piece / 8, 1);
    tail = definitionsAtTheEnd(text, piece);
    for (qsizetype at = spacing; at < tail;) {
        // Before a heading if one comes soon: notes are mostly defined within their chapter.
        const qsizetype heading = text.indexOf(u"\n\n#"_qs, at);
        const qsizetype gap = heading >= 0 && heading - at < spacing ? heading : text.indexOf(u"\n\n"_qs, at);
        if (gap < 0)
            break;
        qsizetype cut = gap + 2;
        while (cut < text.size() && text[cut] == u'\n')
            ++cut;
        if (cut >= tail)
            break;
        markup.blocks.append(Markup::Block {cut, cut, {}, {}});
        at = cut + spacing;
    }
    // A list of definitions at the end, which a long text's references often are, stands as one
    // block from the start, so that every piece reads the definitions it uses ahead; whether it
    // reads as it would in place is checked once all blocks are known.
    if (tail < text.size())
        markup.blocks.append(Markup::Block {tail, tail, Labels(QStringView(text).mid(tail)), {}});

    same.emplace(text, 0, 0, QStringView());
    scanner.emplace(markup, *same, text, false);
    return true;
}

void MarkdownPaperRescan::Whole::State::finishPieces()
{
    pieces = scanned.size();
    // The definitions at the end are one paragraph, which the block above takes in as the parser
    // drops it. Read ahead alone they define what that block does for a piece, unless they are
    // the code or HTML it holds, or its own labels bear on the piece.
    if (tail < text.size() && text[tail] == u'[') {
        const Markup::Block &holder = markup.blocks[firstFrom(markup.blocks, tail + 1) - 1];
        if (holder.labelsFrom <= tail) {
            holderRange = TextRange {holder.start, text.size() - holder.start};
            holderOwn = Labels(QStringView(text).mid(holder.labelsFrom, tail - holder.labelsFrom));
        }
    }
}

// Each piece must have read ahead what it reads now that all blocks are known. Where blocks
// below were missing, the blocks of the piece whose labels meet theirs are scanned again;
// anything else has the whole piece scanned again.
bool MarkdownPaperRescan::Whole::State::check(const Piece &done)
{
    const qsizetype from = done.region.location;
    const qsizetype to = done.region.end();
    const qsizetype first = firstFrom(markup.blocks, from);
    const qsizetype next = firstFrom(markup.blocks, to);
    const Labels own(QStringView(text).mid(from, to - from));
    const Labels line
        = to < text.size() ? Labels(QStringView(text).mid(to, nextLineStart(text, to) - to)) : Labels();
    const std::optional<QList<qsizetype>> ahead = scanner->ahead(first, next, merged(own, line), own, line);
    if (!ahead)
        return false;
    QList<TextRange> wanted = scanner->spans(*ahead);
    const Labels context = merged(own, line);
    if (holderRange && !wanted.isEmpty() && wanted.back() == *holderRange && !holderOwn.unsure
        && !Labels::meets(holderOwn.definedKeys, context.usedKeys)
        && !Labels::meets(holderOwn.usedKeys, Labels::footnoteKeys(context.definedKeys)))
        wanted.back() = {tail, text.size() - tail};
    if (wanted == done.placed)
        return true;
    QList<qsizetype> missing;
    bool onlyMissing = true;
    for (qsizetype i = 0, j = 0; i < ahead->size(); ++i) {
        if (j < done.placed.size() && done.placed[j] == wanted[i]) {
            ++j;
            continue;
        }
        if (wanted[i].location < to || markup.blocks[(*ahead)[i]].labels.unsure)
            onlyMissing = false;
        missing.append((*ahead)[i]);
    }
    onlyMissing = onlyMissing && done.placed.size() + missing.size() == ahead->size();
    QList<qsizetype> touched;
    if (onlyMissing) {
        for (qsizetype b = first; b < next; ++b) {
            const Labels &labels = markup.blocks[b].labels;
            const bool meets = std::any_of(missing.cbegin(), missing.cend(), [&](qsizetype m) {
                const Labels &below = markup.blocks[m].labels;
                return Labels::meets(below.definedKeys, labels.usedKeys)
                    || Labels::meets(below.usedKeys, Labels::footnoteKeys(labels.definedKeys));
            });
            if (labels.unsure)
                onlyMissing = false;
            if (meets)
                touched.append(markup.blocks[b].start);
        }
    }
    if (!onlyMissing || touched.size() > 64)
        return scanner->rescan(first, to, 0).has_value();
    qsizetype reached = 0;
    for (const qsizetype start : std::as_const(touched)) {
        if (start < reached)
            continue;
        const std::optional<TextRange> again = scanner->rescan(firstFrom(markup.blocks, start), start + 1, 0);
        if (!again)
            return false;
        reached = again->end();
    }
    return true;
}

bool MarkdownPaperRescan::Whole::State::step()
{
    switch (phase) {
    case Phase::measure:
        if (!measure())
            return false;
        phase = Phase::start;
        return true;
    case Phase::start:
        if (!begin())
            return false;
        phase = Phase::pieces;
        return true;
    case Phase::pieces: {
        const std::optional<TextRange> region
            = scanner->rescan(firstFrom(markup.blocks, from), from + piece, 0);
        if (!region || region->end() <= from)
            return false;
        scanned.append({*region, scanner->placed()});
        from = region->end();
        if (from >= text.size()) {
            finishPieces();
            phase = Phase::check;
        }
        return true;
    }
    case Phase::check:
        if (checked < scanned.size() && !check(scanned[checked]))
            return false;
        if (++checked >= scanned.size()) {
            scanner.reset();
            same.reset();
            markup.settleLabelIndex();
            phase = Phase::done;
        }
        return true;
    case Phase::whole:
        scanner.reset();
        same.reset();
        markup = {};
        markup = Markup(text);
        pieces = 0;
        phase = Phase::done;
        return true;
    case Phase::done:
        return true;
    }
    return true;
}

MarkdownPaperRescan::Whole::Whole(QString text, qsizetype piece)
    : d(std::make_unique<State>(std::move(text), piece))
{
}

MarkdownPaperRescan::Whole::~Whole() = default;

const QString &MarkdownPaperRescan::Whole::text() const
{
    return d->text;
}

bool MarkdownPaperRescan::Whole::advance(qint64 budgetNs)
{
    QElapsedTimer clock;
    clock.start();
    while (d->phase != State::Phase::done) {
        // What the pieces cannot tell is parsed whole, in a step of its own.
        if (!d->step())
            d->phase = State::Phase::whole;
        if (clock.nsecsElapsed() >= budgetNs)
            break;
    }
    return d->phase != State::Phase::done;
}

MarkdownPaperMarkup MarkdownPaperRescan::Whole::take(qsizetype *pieces)
{
    while (advance(std::numeric_limits<qint64>::max())) { }
    if (pieces)
        *pieces = d->pieces;
    return std::move(d->markup);
}

MarkdownPaperMarkup MarkdownPaperRescan::whole(const QString &text, qsizetype piece, qsizetype *pieces)
{
    return Whole(text, piece).take(pieces);
}

std::optional<MarkdownPaperRescan::Result> MarkdownPaperRescan::after(MarkdownPaperMarkup previous,
    const QString &before, const QString &after, qsizetype editStart, qsizetype editEnd)
{
    const qsizetype delta = after.size() - before.size();
    editStart = std::clamp<qsizetype>(editStart, 0, after.size());
    editEnd = std::clamp<qsizetype>(editEnd, editStart, after.size());
    const qsizetype oldEditEnd = editEnd - delta;
    if (oldEditEnd < editStart || oldEditEnd > before.size())
        return std::nullopt;
    return afterReplacing(std::move(previous), after, editStart, editEnd,
        QStringView(before).mid(editStart, oldEditEnd - editStart));
}

std::optional<MarkdownPaperRescan::Result> MarkdownPaperRescan::afterReplacing(MarkdownPaperMarkup previous,
    const QString &after, qsizetype editStart, qsizetype editEnd, QStringView replaced)
{
    if (editStart < 0 || editStart > editEnd || editEnd > after.size() || previous.blocks.isEmpty()
        || previous.blocks.front().start != 0)
        return std::nullopt;
    const qsizetype delta = (editEnd - editStart) - replaced.size();
    const qsizetype oldEditEnd = editStart + replaced.size();
    const TextBefore before(after, editStart, editEnd, replaced);
    // The parser's bracket guard may turn links into text by a budget of the whole text; its
    // estimate adds up runs of lines between blank lines, so the runs around the edit are
    // measured again. The text after the edit is the same in both, so the run's end before is
    // found in the text now.
    const qsizetype runFrom = blankLineBefore(after, editStart);
    const qsizetype runEnd = blankLineAfter(after, editEnd);
    const qint64 walkBound = previous.bracketWalkBound
        - Markup::bracketWalk(before.mid(runFrom, runEnd - delta - runFrom))
        + Markup::bracketWalk(QStringView(after).mid(runFrom, runEnd - runFrom));
    if (walkBound > Markup::bracketWalkGranted)
        return std::nullopt;

    // The block before the edit's line: the line may continue it.
    const qsizetype line = lineStart(after, editStart);
    const QList<Markup::Block> &blocks = previous.blocks;
    const qsizetype first = std::max<qsizetype>(firstFrom(blocks, line) - 1, 0);

    Markup &markup = previous;
    Rescanner rescanner(markup, before, after, true);
    const std::optional<TextRange> region = rescanner.rescan(first, oldEditEnd, delta);
    if (!region)
        return std::nullopt;
    markup.bracketWalkBound = walkBound;

    // Definitions the edit may have added, removed or changed reach the blocks that use their
    // labels; a footnote's references reach its definition alone (it is kept while something
    // refers to it), not its other references, which read the same however many there are: a
    // pasted paragraph citing a much-cited footnote costs one definition, not every citation.
    const Labels &touched = rescanner.touched();
    const QStringList &changed = touched.defined;
    const QList<quint64> changedKeys = Labels::keys(changed);
    const Labels::Bits changedBits = Labels::bits(changedKeys);
    const auto holds = [](const QList<quint64> &keys, quint64 key) {
        return std::binary_search(keys.cbegin(), keys.cend(), key);
    };
    QStringList reach = changed;
    // A definition referred to before the edit and after it shows as it did: a pasted paragraph
    // citing a much-cited note costs nothing more than its own blocks. What the region does not
    // tell is looked for in the other blocks.
    const QStringList used = footnotes(touched.used);
    QList<quint64> unknownBefore;
    QList<quint64> unknownAfter;
    for (const QString &label : used) {
        const quint64 key = Labels::key(label);
        if (holds(changedKeys, key))
            continue;
        if (!holds(rescanner.referredBefore(), key))
            addKeys(unknownBefore, {key});
        if (!holds(rescanner.referredAfter(), key))
            addKeys(unknownAfter, {key});
    }
    if (!unknownBefore.isEmpty() || !unknownAfter.isEmpty())
        keepReferredOutside(markup, *region, changedKeys, changedBits, unknownBefore, unknownAfter);
    for (const QString &label : used) {
        const quint64 key = Labels::key(label);
        const bool before = holds(rescanner.referredBefore(), key) || holds(unknownBefore, key);
        const bool after = holds(rescanner.referredAfter(), key) || holds(unknownAfter, key);
        // A definition edited may read "[^ 2]" in a footnote's definition as a link, which the
        // labels fold as a footnote's: then the definitions are scanned again all the same.
        if (!(before && after) || holds(changedKeys, key) || rescanner.definesLabels())
            reach.append(label);
    }
    const bool reachesFootnotes = !used.isEmpty();
    std::sort(reach.begin(), reach.end());
    reach.erase(std::unique(reach.begin(), reach.end()), reach.end());
    if (touched.unsure && (reachesFootnotes || !changed.isEmpty()))
        return std::nullopt;
    QList<TextRange> more;
    if (!reach.isEmpty()) {
        // A block scanned again may refer to other footnotes than before ("[^1][a]" is a link
        // once "a" is defined), so the definitions of the footnotes it names are scanned again
        // too, wherever they stand, and so on.
        QStringList definitions = reach;
        QList<TextRange> scannedRanges {*region};
        const auto scannedAlready = [&scannedRanges](qsizetype at) {
            return std::any_of(scannedRanges.cbegin(), scannedRanges.cend(),
                [at](TextRange range) { return range.location <= at && at < range.end(); });
        };
        const TextBefore same(after, 0, 0, {});
        Rescanner again(markup, same, after, false);
        for (bool widened = true; widened;) {
            widened = false;
            const QList<quint64> definitionKeys = Labels::keys(definitions);
            const Labels::Bits definitionBits = Labels::bits(definitionKeys);
            // By where they start, as scanning again renumbers the blocks (but moves none).
            QList<qsizetype> starts;
            for (const qsizetype i : markup.blocksNaming(Labels::footnoteKeys(definitionKeys), changedKeys))
                starts.append(markup.blocks[i].start);
            qsizetype reached = 0;
            for (const qsizetype start : std::as_const(starts)) {
                if (start < reached)
                    continue;
                const qsizetype i = firstFrom(markup.blocks, start);
                if (i >= markup.blocks.size() || markup.blocks[i].start != start)
                    continue;
                const Markup::Block &block = markup.blocks[i];
                if (scannedAlready(block.start))
                    continue;
                if (block.labels.unsure && !block.labels.isEmpty())
                    return std::nullopt;
                if (!((block.labels.usedBits & changedBits)
                        && Labels::meets(block.labels.usedKeys, changedKeys))
                    && !((block.labels.definedBits & definitionBits)
                        && definesFootnoteOf(block.labels.definedKeys, definitionKeys)))
                    continue;
                const std::optional<TextRange> scanned = again.rescan(i, block.start + 1, 0);
                if (!scanned)
                    return std::nullopt;
                more.append(wholeLines(after, *scanned));
                scannedRanges.append(*scanned);
                const qsizetype firstAfter = firstFrom(markup.blocks, scanned->end());
                for (qsizetype j = firstFrom(markup.blocks, scanned->location); j < firstAfter; ++j) {
                    for (const QString &label : footnotes(markup.blocks[j].labels.used)) {
                        const auto at = std::lower_bound(definitions.begin(), definitions.end(), label);
                        if (at == definitions.end() || *at != label) {
                            definitions.insert(at, label);
                            widened = true;
                        }
                    }
                }
                reached = scanned->end();
            }
        }
    }
    return Result {std::move(markup), wholeLines(after, *region), more};
}

namespace {

// Whether the line starting at `lineStart` opens or closes a fence: up to three spaces, then
// ``` or ~~~. Fences in containers and info strings are not told apart: this only guesses.
bool isFenceLine(const QString &text, qsizetype lineStart)
{
    qsizetype i = lineStart;
    while (i < text.size() && i - lineStart < 3 && text[i] == u' ')
        ++i;
    return QStringView(text).mid(i, 3) == u"```" || QStringView(text).mid(i, 3) == u"~~~";
}

// The start of the last fence line before `before` when the fence lines above it are odd in
// number (a fence left open there), or none.
std::optional<qsizetype> openFenceBefore(const QString &text, qsizetype before)
{
    qsizetype count = 0;
    qsizetype last = -1;
    for (const QStringView mark : {QStringView(u"```"), QStringView(u"~~~")}) {
        for (qsizetype at = text.indexOf(mark); at >= 0 && at < before; at = text.indexOf(mark, at + 3)) {
            const qsizetype line = lineStart(text, at);
            if (!isFenceLine(text, line))
                continue;
            ++count;
            last = std::max(last, line);
            at = std::max(at, nextLineStart(text, at) - 3);
        }
    }
    if (count % 2 == 0)
        return std::nullopt;
    return last;
}

// A line start at or before `at` that follows a blank line, before a heading when one is near.
qsizetype cutBefore(const QString &text, qsizetype at)
{
    if (at <= 0)
        return 0;
    const qsizetype heading = text.lastIndexOf(u"\n\n#"_qs, at);
    const qsizetype gap
        = heading >= 0 && at - heading < 16 * 1024 ? heading : text.lastIndexOf(u"\n\n"_qs, at);
    return gap < 0 ? 0 : gap + 2;
}

// A line start at or after `at` that follows a blank line, or the end.
qsizetype cutAfter(const QString &text, qsizetype at)
{
    if (at >= text.size())
        return text.size();
    const qsizetype gap = text.indexOf(u"\n\n"_qs, at);
    return gap < 0 ? text.size() : gap + 2;
}

// Drops the items from `limit` on and moves the others by `by`.
template<typename Item> void keepBefore(QList<Item> &items, qsizetype limit, qsizetype by)
{
    items.erase(std::remove_if(
                    items.begin(), items.end(), [limit](const Item &item) { return startOf(item) >= limit; }),
        items.end());
    for (Item &item : items)
        shift(item, by);
}

} // namespace

std::optional<MarkdownPaperMarkup> MarkdownPaperRescan::around(
    const QString &text, qsizetype at, qsizetype reach, TextRange *scanned)
{
    at = std::clamp<qsizetype>(at, 0, text.size());
    qsizetype from = cutBefore(text, std::max<qsizetype>(at - reach, 0));
    if (const std::optional<qsizetype> fence = openFenceBefore(text, from))
        from = *fence;
    const qsizetype to = cutAfter(text, std::min<qsizetype>(at + reach, text.size()));
    // Text with few blank lines has no short stretch; parsed whole it would cost what the whole
    // scan does.
    if (to - from > 8 * reach)
        return std::nullopt;
    // The definitions closing the text, which a long text's references often are, are read too.
    QString source = text.mid(from, to - from);
    const qsizetype tail = definitionsAtTheEnd(text, defaultPiece);
    if (tail >= to && tail < text.size())
        source += u"\n\n"_qs + QStringView(text).mid(tail);
    Markup markup(source);
    const qsizetype limit = to - from;
    keepBefore(markup.styles, limit, from);
    keepBefore(markup.markers, limit, from);
    keepBefore(markup.checkboxes, limit, from);
    keepBefore(markup.images, limit, from);
    keepBefore(markup.tables, limit, from);
    keepBefore(markup.blocks, limit, from);
    if (markup.blocks.isEmpty() || markup.blocks.front().start != 0)
        markup.blocks.prepend(Markup::Block {});
    if (scanned)
        *scanned = TextRange {from, to - from};
    return markup;
}
