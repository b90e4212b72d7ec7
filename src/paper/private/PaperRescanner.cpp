#include "PaperRescanner.h"

#include "MarkdownDefinitionProbes.h"
#include "PaperLabelSets.h"
#include "PaperMarkupItems.h"
#include "PaperTextBefore.h"
#include "PaperTextLines.h"

#include <QSet>
#include <QStringView>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

using Markup = MarkdownPaperMarkup;
using Labels = MarkdownReferenceLabels;
using namespace PaperLabelSets;
using namespace PaperMarkupItems;
using namespace PaperTextLines;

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

} // namespace

PaperRescanner::PaperRescanner(Markup &markup, const PaperTextBefore &old, const QString &now, bool touching)
    : m_markup(markup)
    , m_old(old)
    , m_now(now)
    , m_touching(touching)
{
}

std::optional<TextRange> PaperRescanner::rescan(qsizetype first, qsizetype settled, qsizetype delta)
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
            splice(m_markup.checkboxes, fresh.checkboxes, offset, freshEnd, freshShift, from, oldEnd, delta);
            splice(m_markup.images, fresh.images, offset, freshEnd, freshShift, from, oldEnd, delta);
            splice(m_markup.tables, fresh.tables, offset, freshEnd, freshShift, from, oldEnd, delta);
            splice(m_markup.blocks, fresh.blocks, offset, freshEnd, freshShift, from, oldEnd, delta);
            m_markup.blocksReplaced(from, oldEnd, delta);
            const qsizetype after = firstFrom(m_markup.blocks, to);
            qsizetype regionFirst = firstFrom(m_markup.blocks, from);
            qsizetype labelsFrom = from;
            // A footnote dropped at the region's start leaves its text to the block above.
            if (regionFirst > 0
                && (regionFirst == m_markup.blocks.size() || m_markup.blocks[regionFirst].start != from)) {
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
                && ((!m_now.isEmpty() && m_now.front() == QChar(0xFEFF)) || m_old.startsWithByteOrderMark());
            if (!both.unsure && !both.defined.isEmpty() && !byteOrderMark) {
                const QString was = m_old.mid(from, oldTo - from);
                const QStringView now = QStringView(m_now).mid(from, to - from);
                // A footnote's uses read the same defined or not, so they are not probed;
                // but which of them refer to it decides whether a definition shows, so the
                // stretch's own footnotes reach their uses all the same.
                QStringList probed;
                const std::optional<QSet<QString>> near = MarkdownDefinitionProbes::definedFromEdit(was, now);
                for (const QString &label : std::as_const(both.defined)) {
                    if (!Labels::isFootnote(label) && (!near || near->contains(label)))
                        probed.append(label);
                }
                touched.defined
                    = probed.isEmpty() ? QStringList() : MarkdownDefinitionProbes::changed(was, now, probed);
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

QList<TextRange> PaperRescanner::spans(const QList<qsizetype> &indexes) const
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

std::optional<QList<qsizetype>> PaperRescanner::ahead(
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

PaperRescanner::Outcome PaperRescanner::parse(qsizetype first, qsizetype next, qsizetype from, qsizetype to,
    const Labels &labels, const Labels &own, const Labels &line, Markup &fresh, qsizetype &offset)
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

bool PaperRescanner::startsFootnote(qsizetype from) const
{
    const QStringView line = QStringView(m_now).mid(from, nextLineStart(m_now, from) - from);
    return line.startsWith(u"[^") && line.indexOf(u"]:") > 2;
}
