/*
 * Decides what the caret or selection shows and keeps a plain caret out of tables. reveal()
 * collects the markers whose paragraph or inline construct the selection touches, and the
 * non-table folds it overlaps. It looks only at the items the block map lists at the selected
 * blocks. blocksChangedBy() compares two such results and gives the sorted blocks to restyle.
 * skipTable() moves the caret past a table or before it, depending on which side it came from. The
 * markup, folds and block map are held by reference, so they must outlive this object.
 */
#include "PaperCaretReveal.h"

#include "InkTextView.h"
#include "MarkdownPaperMarkup.h"
#include "PaperBlockMap.h"
#include "PaperFolds.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <iterator>

namespace {

// The start of the user-perceived character before `position`; looks at a few code units only,
// so that it costs nothing on a long text.
qsizetype clusterStartBefore(const QString &text, qsizetype position)
{
    // Looks back at most 32 code units; when the window holds no boundary before its end, the
    // caret steps back one code unit instead.
    const qsizetype from = std::max<qsizetype>(position - 32, 0);
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text.constData() + from, position - from);
    clusters.toEnd();
    const qsizetype previous = clusters.toPreviousBoundary();
    // The boundary is relative to the window's start, so `from` turns it back into a text
    // position.
    return previous >= 0 ? from + previous : position - 1;
}

} // namespace

PaperCaretReveal::PaperCaretReveal(
    const MarkdownPaperMarkup &markup, const PaperFolds &folds, const PaperBlockMap &blocks)
    : m_markup(markup)
    , m_folds(folds)
    , m_blocks(blocks)
{
}

QList<PaperCaretReveal::Selection> PaperCaretReveal::selections(const QTextCursor &cursor, qsizetype length)
{
    // Only the cursor's own selection is given; one reaching outside [0, `length`] gives none, and
    // skipTable() then does nothing.
    Selection selection {cursor.selectionStart(), cursor.selectionEnd()};
    if (selection.start < 0 || selection.end > length)
        return {};
    return {selection};
}

void PaperCaretReveal::skipTable(InkTextView &view, const QString &text)
{
    const QList<Selection> selected = selections(view.textCursor(), text.size());
    // Only a plain caret is moved; a selection also leaves the remembered caret as it was.
    if (selected.size() != 1 || !selected.first().isCaret())
        return;
    int caret = selected.first().start;
    const QList<PaperFolds::Fold> &folds = m_folds.list();
    // Only a table at the caret's block can hold it.
    for (const int index : m_blocks.folds(m_blocks.blockOf(caret))) {
        const PaperFolds::Fold &fold = folds[index];
        // Only a fold whose first element is a row, and whose range holds the caret, is treated as
        // a table here.
        if (fold.elements.isEmpty() || fold.elements.first()->kind() != InkPaperElement::Kind::row
            || fold.range.isEmpty() || !fold.range.contains(caret))
            continue;
        // `after` is the start of the block following the table's last character, held to the
        // text's length.
        const QTextBlock last = view.document()->findBlock(int(fold.range.end() - 1));
        const int after = std::min(last.position() + last.length(), int(text.size()));
        // A table at position 0 has nothing before it, so the caret can only go after it.
        const int before
            = fold.range.location > 0 ? int(clusterStartBefore(text, fold.range.location)) : after;
        // With no caret remembered (and room after), or one remembered before `after`, the caret
        // goes past the table; otherwise before it. Example: table [50,80) whose block ends at 81;
        // previous caret 40 gives 81, previous caret 90 gives the character start before 50.
        const int target = ((!m_previousCaret && after > 0) || (m_previousCaret && *m_previousCaret < after))
            ? after
            : before;
        if (target != caret) {
            QTextCursor cursor = view.textCursor();
            cursor.setPosition(target);
            view.setTextCursor(cursor);
            caret = target;
        }
        break;
    }
    // This is stored even when nothing moved, so the next call knows which side the caret came
    // from.
    m_previousCaret = caret;
}

void PaperCaretReveal::reveal(const QTextDocument &document, const QList<Selection> &selected,
    QList<int> &revealed, QList<bool> &expanded) const
{
    // Only markers listed at the selected blocks can be revealed, so a caret move looks at a
    // handful of markers however long the document is.
    const int length = std::max(document.characterCount() - 1, 0);
    revealed.clear();
    for (const Selection &selection : selected) {
        const QTextBlock first = document.findBlock(selection.start);
        const QTextBlock last
            = document.findBlock(selection.end > selection.start ? selection.end - 1 : selection.start);
        if (!first.isValid() || !last.isValid())
            continue;
        const int paragraphStart = first.position();
        const int paragraphEnd = std::min(last.position() + last.length(), length);
        // Blocks past those the lists were made for are skipped, so they reveal nothing until
        // indexed.
        for (int block = first.blockNumber(); block <= last.blockNumber() && block < m_blocks.indexedCount();
             ++block) {
            for (const int index : m_blocks.revealCandidates(block)) {
                const MarkdownPaperMarkup::Marker &marker = m_markup.markers[index];
                bool shown = false;
                // A marker without a construct shows when it overlaps the selected paragraphs. One
                // with a construct needs a caret strictly inside it, or a selection that overlaps
                // it. Example: for a construct [10,20), a caret at 10 or 20 hides it and one at 11
                // shows it.
                if (!marker.inlineRange) {
                    shown = marker.range.location < paragraphEnd && paragraphStart < marker.range.end();
                } else {
                    const TextRange construct = *marker.inlineRange;
                    shown = selection.isCaret()
                        ? selection.start > construct.location && selection.start < construct.end()
                        : selection.start < construct.end() && construct.location < selection.end;
                }
                if (shown)
                    revealed.append(index);
            }
        }
    }
    // A marker found at several blocks or selections is kept once; blocksChangedBy() needs this
    // sorted order.
    std::sort(revealed.begin(), revealed.end());
    revealed.erase(std::unique(revealed.begin(), revealed.end()), revealed.end());

    // Likewise only folds at the selected blocks can open.
    const QList<PaperFolds::Fold> &folds = m_folds.list();
    // There is one flag per current fold, so the list's size always matches the fold list.
    expanded = QList<bool>(folds.size(), false);
    for (const Selection &selection : selected) {
        const int first = m_blocks.blockOf(selection.start);
        const int last
            = m_blocks.blockOf(selection.end > selection.start ? selection.end - 1 : selection.start);
        for (int block = first; block <= last && block < m_blocks.indexedCount(); ++block) {
            for (const int index : m_blocks.folds(block)) {
                const PaperFolds::Fold &fold = folds[index];
                // Table folds never open here; skipTable() keeps the caret out of them instead.
                if (fold.elements.isEmpty() || fold.elements.first()->kind() == InkPaperElement::Kind::row)
                    continue;
                if (selection.isCaret()
                        ? fold.range.contains(selection.start)
                        : selection.start < fold.range.end() && fold.range.location < selection.end)
                    expanded[index] = true;
            }
        }
    }
}

QList<int> PaperCaretReveal::blocksChangedBy(const QList<int> &revealedBefore,
    const QList<bool> &expandedBefore, const QList<int> &revealed, const QList<bool> &expanded) const
{
    QList<int> blocks;
    const auto touch = [&](TextRange range) {
        const int first = std::max(m_blocks.blockOf(range.location), 0);
        // An empty range still touches the block holding its location, since its end is held at
        // the location.
        const int last = std::max(m_blocks.blockOf(std::max(range.end() - 1, range.location)), first);
        for (int block = first; block <= last; ++block)
            blocks.append(block);
    };
    QList<int> flipped;
    // This takes the markers turned on or off; both lists must be sorted, as reveal() leaves them.
    std::set_symmetric_difference(revealedBefore.begin(), revealedBefore.end(), revealed.begin(),
        revealed.end(), std::back_inserter(flipped));
    for (const int marker : std::as_const(flipped))
        touch(m_markup.markers[marker].range);
    const QList<PaperFolds::Fold> &folds = m_folds.list();
    for (qsizetype i = 0; i < expanded.size(); ++i) {
        // A fold beyond the old flags counts as changed.
        if (i >= expandedBefore.size() || expanded[i] != expandedBefore[i])
            touch(folds[i].range);
    }
    // A block touched by several items is listed once.
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    return blocks;
}
