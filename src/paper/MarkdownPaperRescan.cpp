#include "MarkdownPaperRescan.h"

#include "private/PaperLabelSets.h"
#include "private/PaperMarkupItems.h"
#include "private/PaperPiecewiseScan.h"
#include "private/PaperRescanner.h"
#include "private/PaperStretchScan.h"
#include "private/PaperTextBefore.h"
#include "private/PaperTextLines.h"

#include <QElapsedTimer>
#include <QStringView>

#include <algorithm>
#include <limits>

namespace {

using Markup = MarkdownPaperMarkup;
using Labels = MarkdownReferenceLabels;
using namespace PaperLabelSets;
using namespace PaperMarkupItems;
using namespace PaperTextLines;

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

MarkdownPaperRescan::Whole::Whole(QString text, qsizetype piece)
    : d(std::make_unique<PaperPiecewiseScan>(std::move(text), piece))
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
    while (d->phase != PaperPiecewiseScan::Phase::done) {
        // What the pieces cannot tell is parsed whole, in a step of its own.
        if (!d->step())
            d->phase = PaperPiecewiseScan::Phase::whole;
        if (clock.nsecsElapsed() >= budgetNs)
            break;
    }
    return d->phase != PaperPiecewiseScan::Phase::done;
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
    const PaperTextBefore before(after, editStart, editEnd, replaced);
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
    PaperRescanner rescanner(markup, before, after, true);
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
        const PaperTextBefore same(after, 0, 0, {});
        PaperRescanner again(markup, same, after, false);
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

std::optional<MarkdownPaperMarkup> MarkdownPaperRescan::around(
    const QString &text, qsizetype at, qsizetype reach, TextRange *scanned)
{
    return PaperStretchScan::around(text, at, reach, scanned);
}
