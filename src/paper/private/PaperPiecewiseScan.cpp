#include "PaperPiecewiseScan.h"

#include "MarkdownParser.h"
#include "PaperLabelSets.h"
#include "PaperMarkupItems.h"
#include "PaperTextLines.h"

#include <QStringView>

#include <algorithm>

namespace {

using Markup = MarkdownPaperMarkup;
using Labels = MarkdownReferenceLabels;
using namespace PaperLabelSets;
using namespace PaperMarkupItems;
using namespace PaperTextLines;

} // namespace

bool PaperPiecewiseScan::measure()
{
    if (piece <= 0 || text.size() <= 2 * piece)
        return false;
    walk = Markup::bracketWalk(text);
    return walk <= Markup::bracketWalkGranted;
}

bool PaperPiecewiseScan::begin()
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

void PaperPiecewiseScan::finishPieces()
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
bool PaperPiecewiseScan::check(const Piece &done)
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

bool PaperPiecewiseScan::step()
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
