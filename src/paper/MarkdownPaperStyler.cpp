#include "MarkdownPaperStyler.h"

#include "InkLayoutManager.h"
#include "InkTextView.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

QString documentText(const QTextDocument &document)
{
    QString text = document.toRawText();
    const qsizetype length = std::max(document.characterCount() - 1, 0);
    if (text.size() > length)
        text.truncate(length);
    std::replace(text.begin(), text.end(), QChar(QChar::ParagraphSeparator), QChar(u'\n'));
    return text;
}

// Edits in [`start`, `end`) of the document, read as the stretch of the text before them they
// replace: reading a long document whole costs more than a key may take.
struct FollowedEdit {
    QString edited; // [start, end) of the document now
    qsizetype oldEnd = 0; // the end of what it replaced in the text before
};

// None when the span does not fit the two texts.
std::optional<FollowedEdit> followedEdit(QTextDocument &document, const QString &before, int start, int end)
{
    const qsizetype length = std::max(document.characterCount() - 1, 0);
    const qsizetype last = std::min<qsizetype>(end, length);
    const qsizetype oldLast = last - (length - before.size());
    if (start < 0 || start > last || oldLast < start || oldLast > before.size())
        return std::nullopt;
    QTextCursor cursor(&document);
    cursor.setPosition(start);
    cursor.setPosition(int(last), QTextCursor::KeepAnchor);
    QString edited = cursor.selectedText();
    if (edited.size() != last - start)
        return std::nullopt;
    std::replace(edited.begin(), edited.end(), QChar(QChar::ParagraphSeparator), QChar(u'\n'));
    return FollowedEdit {std::move(edited), oldLast};
}

// Replaces [from, from + length) of `text` by `by`, moving the rest once and in place (unless
// the text is shared): a long document is not copied for every key.
void replaceInPlace(QString &text, qsizetype from, qsizetype length, QStringView by)
{
    const qsizetype size = text.size();
    const qsizetype tail = size - from - length;
    const qsizetype grown = by.size() - length;
    if (grown > 0)
        text.resize(size + grown);
    QChar *data = text.data();
    std::memmove(data + from + by.size(), data + from + length, tail * sizeof(QChar));
    std::copy(by.begin(), by.end(), data + from);
    if (grown < 0)
        text.resize(size + grown);
}

// The digest of a block whose styling is owed: written later by catchUp().
constexpr quint64 owedDigest = PaperFinalStyles::owedDigest;
// Blocks this near the caret are styled at once even when far from the view.
constexpr int caretReach = 64;
constexpr qint64 catchUpSliceNs = 4'000'000;
// How far around the caret a long text is scanned before its whole scan: a few pages.
constexpr qsizetype scanReach = 24 * 1024;

} // namespace

MarkdownPaperStyler::MarkdownPaperStyler()
    : m_catchUpSlice(catchUpSliceNs)
{
}

MarkdownPaperStyler::~MarkdownPaperStyler() = default;

void MarkdownPaperStyler::refresh(InkTextView &view, bool showingSource, bool reset)
{
    MarkdownPaperAssets assets = m_pendingAssets.value_or(m_assets);
    refresh(view, showingSource, reset, assets);
}

void MarkdownPaperStyler::refresh(
    InkTextView &view, bool showingSource, bool reset, const MarkdownPaperAssets &assets)
{
    QTextDocument *document = view.document();
    if (!document || !view.inkLayout())
        return;
    m_pendingAssets.reset();
    m_timing = {};
    // Whatever was foreseen is foreseen again from the styling this refresh leaves.
    m_foresight.forget();
    QElapsedTimer clock;
    clock.start();

    m_edits.follow(document);
    const PaperEditLog::Span edits = m_edits.span();
    // The stretch's scan holds only until something changes: the whole scan comes first.
    if (scanning()) {
        if (reset || showingSource != m_showingSource || assets != m_assets)
            m_wholeScan.forget(); // everything is scanned and styled anew
        else if (edits.edited)
            scanOn(view, std::numeric_limits<qint64>::max());
    }
    bool changed = false;
    // What the followed edit replaced, for the rescan to tell the text before by.
    std::optional<QString> replaced;
    qsizetype editedEnd = 0;
    if (!m_source || edits.edited) {
        std::optional<FollowedEdit> followed;
        if (m_source && !edits.whole)
            followed = followedEdit(*document, *m_source, edits.start, edits.end);
        if (followed) {
            replaced = m_source->mid(edits.start, followed->oldEnd - edits.start);
            editedEnd = edits.start + followed->edited.size();
            changed = *replaced != followed->edited;
            if (changed)
                replaceInPlace(*m_source, edits.start, followed->oldEnd - edits.start, followed->edited);
        } else {
            QString text = documentText(*document);
            changed = !m_source || *m_source != text;
            m_source = std::move(text);
        }
    }
    const QString &text = *m_source;

    bool rebuild = reset || changed || showingSource != m_showingSource;
    const bool modeChanged = showingSource != m_showingSource;
    // Only an edit of the text, with everything else as it was, may rescan just what it touched.
    const bool rescannable = changed && replaced && !reset && !modeChanged && m_styled && assets == m_assets;

    if (assets != m_assets) {
        m_imageCache.clear();
        rebuild = true;
    }
    m_forgetFolds = m_forgetFolds || reset;
    m_assets = assets;
    m_showingSource = showingSource;
    m_timing.rebuilt = rebuild;
    // Digests say what we last wrote; they only hold while nothing but the edits wrote since.
    if (reset || modeChanged || (changed && edits.whole))
        m_appliedDigests.clear();
    const int oldBlockCount = m_blocks.count();
    m_timing.scan = clock.nsecsElapsed();

    if (showingSource) {
        if (rebuild) {
            m_styled = false;
            m_markup = {};
            m_folds.clear();
            m_revealed.clear();
            m_expanded.clear();
            m_reveal.forgetCaret();
            m_baseStyles.clear();
            m_appliedDigests.clear();
            applyAll(view, true, 0);
        }
        m_edits.clear();
        return;
    }

    QList<int> previouslyRevealed;
    if (rebuild || !m_styled || m_blocks.count() != document->blockCount()) {
        if (!rebuild)
            m_appliedDigests.clear();
        rebuild = true;
        std::optional<MarkdownPaperRescan::Result> markup;
        std::optional<Followed> followed;
        if (rescannable) {
            followed = Followed {edits.start, edits.end, int(editedEnd - edits.start - replaced->size())};
            // What the caret revealed before, for the blocks the edit leaves where they were.
            previouslyRevealed = revealedBlocks();
            QElapsedTimer rescanClock;
            rescanClock.start();
            // The scan is handed over to be brought up to date in place; rebuild() takes the
            // result back, or scans anew.
            markup = MarkdownPaperRescan::afterReplacing(
                std::move(m_markup), text, edits.start, editedEnd, *replaced);
            m_timing.scan += rescanClock.nsecsElapsed();
            m_timing.rescanned = markup.has_value();
        }
        this->rebuild(view, text, std::move(markup), followed);
    }

    QElapsedTimer revealClock;
    revealClock.start();
    m_reveal.skipTable(view, text);
    QList<int> revealed;
    QList<bool> expanded;
    m_reveal.reveal(
        *document, PaperCaretReveal::selections(view.textCursor(), text.size()), revealed, expanded);
    m_timing.reveal = revealClock.nsecsElapsed();

    if (rebuild) {
        m_revealed = revealed;
        m_expanded = expanded;
        if (m_followed && m_appliedDigests.size() == oldBlockCount) {
            QList<int> more = m_alsoScanned;
            const int oldLast = m_dirtyLast - m_dirtyShift;
            for (const int block : std::as_const(previouslyRevealed)) {
                if (block < m_dirtyFirst)
                    more.append(block);
                else if (block > oldLast)
                    more.append(block + m_dirtyShift);
            }
            more += revealedBlocks();
            applyFollowed(view, more);
        } else {
            if (!m_appliedDigests.isEmpty()) {
                m_dirtyFirst = m_blocks.blockOf(edits.start);
                m_dirtyLast = m_blocks.blockOf(std::max(edits.end, edits.start));
            }
            applyAll(view, false, oldBlockCount);
        }
    } else if (revealed != m_revealed || expanded != m_expanded) {
        const QList<int> blocks = m_reveal.blocksChangedBy(m_revealed, m_expanded, revealed, expanded);
        m_revealed = revealed;
        m_expanded = expanded;
        applyBlocks(view, blocks);
    }
    m_edits.clear();
}

bool MarkdownPaperStyler::foresee(InkTextView &view)
{
    const QTextDocument *document = view.document();
    InkLayoutManager *layout = view.inkLayout();
    // Styling that does not yet match the text has nothing to foresee from.
    if (!document || !layout || m_showingSource || !m_styled || !m_source || m_edits.edited())
        return false;
    const QTextCursor cursor = view.textCursor();
    if (cursor.hasSelection())
        return false;
    std::optional<int> moved;
    if (!m_foresight.take(cursor, moved))
        return false;
    if (moved) {
        QList<int> revealed;
        QList<bool> expanded;
        m_reveal.reveal(*document, {{*moved, *moved}}, revealed, expanded);
        // A fold opening draws an element, which is never kept as a picture.
        if (revealed != m_revealed && expanded == m_expanded) {
            const QList<int> blocks = m_reveal.blocksChangedBy(m_revealed, m_expanded, revealed, expanded);
            // The block styles as that move would make them, with the revealed markers it would
            // leave.
            std::swap(m_revealed, revealed);
            QList<std::pair<QTextBlock, InkBlockStyle>> styles;
            for (const int number : blocks) {
                const QTextBlock block = document->findBlockByNumber(number);
                if (block.isValid() && number < m_blocks.count())
                    styles.append({block, finalStyle(number)});
            }
            std::swap(m_revealed, revealed);
            for (const auto &[block, style] : std::as_const(styles))
                layout->foresee(block, style);
        }
    }
    return m_foresight.hasMore();
}

void MarkdownPaperStyler::rebuild(InkTextView &view, const QString &text,
    std::optional<MarkdownPaperRescan::Result> rescanned, std::optional<Followed> edit)
{
    QElapsedTimer clock;
    clock.start();
    std::optional<TextRange> region;
    QList<TextRange> alsoScanned;
    if (rescanned) {
        m_markup = std::move(rescanned->markup);
        region = rescanned->region;
        alsoScanned = rescanned->alsoScanned;
    } else {
        // The old markup goes first, and the text is parsed in pieces, so that a long document's
        // scan never holds two markups or the parser's tree of the whole text.
        m_markup = {};
        m_wholeScan.forget();
        // A long text opened anew shows the caret's page from a scan of its stretch; the whole
        // scan follows between events.
        const QTextDocument *document = view.document();
        std::optional<MarkdownPaperMarkup> stretch;
        if (text.size() > m_scanLaterFrom && m_appliedDigests.isEmpty() && document
            && document->blockCount() > m_deferFrom)
            stretch = MarkdownPaperRescan::around(text, view.textCursor().position(), scanReach, &m_stretch);
        if (stretch) {
            m_markup = std::move(*stretch);
            m_wholeScan.start(text);
        } else {
            m_markup = MarkdownPaperRescan::whole(text);
        }
    }
    const MarkdownPaperMarkup &markup = m_markup;
    m_timing.scan += clock.nsecsElapsed();
    clock.restart();

    // Styles of blocks outside a rescanned region hold as they were: only the region's blocks
    // are styled again, unless the paper's look changed.
    const bool sameLook = view.baseFormat() == m_baseFormat && !m_forgetFolds;
    if (!sameLook) {
        // Tables drawn in another face or size are built again.
        m_folds.clear();
        region.reset();
    }
    m_forgetFolds = false;
    m_baseFormat = view.baseFormat();
    const int oldCount = m_blocks.count();
    // The blocks an edit left alone are only moved; those it touched are found again.
    std::optional<std::pair<int, int>> edited;
    if (edit && m_blocks.count() > 0)
        edited = m_blocks.edit(text, edit->start, edit->end, edit->delta);
    else
        m_blocks.setText(text);
    const int count = m_blocks.count();
    const int shift = count - oldCount;
    int first = 0;
    int last = count - 1;
    if (region && m_baseStyles.size() == oldCount) {
        first = m_blocks.blockOf(region->location);
        last = m_blocks.blockOf(region->end());
        if (edited) {
            first = std::min(first, edited->first);
            last = std::max(last, edited->second);
        }
        // The blocks after the region are the old ones moved by `shift`.
        if (last - shift < first || last - shift >= oldCount)
            first = 0, last = count - 1, region.reset();
    } else {
        region.reset();
    }
    const qreal pixelsPerPoint = view.viewport()->logicalDpiY() / 72.0;
    if (m_wholeScan.parsing()) {
        // Only the stretch is styled until the whole scan comes.
        const int from = m_blocks.blockOf(m_stretch.location);
        const int to = std::max(m_blocks.blockOf(std::max(m_stretch.end() - 1, m_stretch.location)), from);
        m_baseStyles.buildOnly(m_baseFormat, pixelsPerPoint, text, markup, m_blocks, from, to);
    } else {
        m_baseStyles.build(m_baseFormat, pixelsPerPoint, text, markup, m_blocks, first, last, shift);
    }
    // Blocks whose definitions changed elsewhere are built again where they now stand.
    m_alsoScanned.clear();
    if (region) {
        for (const TextRange &scanned : std::as_const(alsoScanned)) {
            const int from = m_blocks.blockOf(scanned.location);
            const int to = m_blocks.blockOf(scanned.end());
            m_baseStyles.build(m_baseFormat, pixelsPerPoint, text, markup, m_blocks, from, to, 0);
            for (int block = from; block <= to; ++block)
                m_alsoScanned.append(block);
        }
    }
    // Tables and pictures, and the items each block lists, follow the edit likewise.
    m_followed = false;
    if (region && edited) {
        // One stretch from the first block scanned again to the last: what lies between is only
        // looked at, not styled again.
        int spanFirst = first;
        int spanLast = last;
        for (const int block : std::as_const(m_alsoScanned)) {
            spanFirst = std::min(spanFirst, block);
            spanLast = std::max(spanLast, block);
        }
        const qsizetype from = m_blocks.start(spanFirst);
        const qsizetype to
            = spanLast + 1 < count ? m_blocks.start(spanLast + 1) : std::numeric_limits<qsizetype>::max();
        m_followed = m_folds.follow(markup, text, m_baseFormat, m_assets, m_imageCache, from, to, edit->delta)
            && m_blocks.follow(markup, m_folds.list(), spanFirst, spanLast, shift);
    }
    m_timing.followed = m_followed;
    if (m_followed) {
        m_dirtyFirst = first;
        m_dirtyLast = last;
        m_dirtyShift = shift;
    } else {
        m_folds.build(markup, text, m_baseFormat, m_assets, m_imageCache);
        m_blocks.index(markup, m_folds.list());
    }
    m_styled = true;
    m_timing.style = clock.nsecsElapsed();
}

QList<int> MarkdownPaperStyler::revealedBlocks() const
{
    QList<int> blocks;
    const auto touch = [&](TextRange range) {
        const int first = m_blocks.blockOf(range.location);
        const int last = std::max(m_blocks.blockOf(std::max(range.end() - 1, range.location)), first);
        for (int block = first; block <= last; ++block)
            blocks.append(block);
    };
    for (const int index : m_revealed) {
        if (index >= 0 && index < m_markup.markers.size())
            touch(m_markup.markers[index].range);
    }
    const QList<Fold> &folds = m_folds.list();
    for (qsizetype i = 0; i < m_expanded.size() && i < folds.size(); ++i) {
        if (m_expanded[i])
            touch(folds[i].range);
    }
    return blocks;
}

InkBlockStyle MarkdownPaperStyler::finalStyle(int block) const
{
    return m_finalStyles.style(block);
}

quint64 MarkdownPaperStyler::recipe(int block) const
{
    return m_finalStyles.digest(block);
}

void MarkdownPaperStyler::applyBlocks(InkTextView &view, const QList<int> &blocks)
{
    QElapsedTimer clock;
    clock.start();
    InkLayoutManager *layout = view.inkLayout();
    QTextDocument *document = view.document();
    for (const int number : blocks) {
        const QTextBlock block = document->findBlockByNumber(number);
        if (!block.isValid() || number >= m_blocks.count())
            continue;
        const InkBlockStyle style = finalStyle(number);
        ++m_timing.blocksCompared;
        if (number < m_appliedDigests.size())
            m_appliedDigests[number] = recipe(number);
        if (layout->blockStyle(block) == style)
            continue;
        layout->setBlockStyle(block, style);
        ++m_timing.blocksWritten;
    }
    m_timing.apply += clock.nsecsElapsed();
}

void MarkdownPaperStyler::applyFollowed(InkTextView &view, QList<int> more)
{
    QElapsedTimer clock;
    clock.start();
    InkLayoutManager *layout = view.inkLayout();
    QTextDocument *document = view.document();
    // The digests of the blocks the edit replaced make way for those now there; the others move.
    const int oldLast = m_dirtyLast - m_dirtyShift;
    m_appliedDigests.remove(m_dirtyFirst, oldLast - m_dirtyFirst + 1);
    m_appliedDigests.insert(m_dirtyFirst, m_dirtyLast - m_dirtyFirst + 1, 0);
    for (int block = m_dirtyFirst; block <= m_dirtyLast; ++block)
        more.append(block);
    std::sort(more.begin(), more.end());
    more.erase(std::unique(more.begin(), more.end()), more.end());
    for (const int number : std::as_const(more)) {
        if (number < 0 || number >= m_blocks.count() || number >= m_appliedDigests.size())
            continue;
        const quint64 digest = recipe(number);
        const bool edited = number >= m_dirtyFirst && number <= m_dirtyLast;
        if (!edited && m_appliedDigests[number] == digest)
            continue;
        m_appliedDigests[number] = digest;
        const QTextBlock block = document->findBlockByNumber(number);
        if (!block.isValid())
            continue;
        const InkBlockStyle style = finalStyle(number);
        ++m_timing.blocksCompared;
        if (layout->blockStyle(block) == style)
            continue;
        layout->setBlockStyle(block, style);
        ++m_timing.blocksWritten;
    }
    m_timing.apply += clock.nsecsElapsed();
}

void MarkdownPaperStyler::applyAll(InkTextView &view, bool plain, int oldBlockCount)
{
    QElapsedTimer clock;
    clock.start();
    InkLayoutManager *layout = view.inkLayout();
    const QList<quint64> previous = plain ? QList<quint64> {} : m_appliedDigests;
    const int shift = m_blocks.count() - oldBlockCount;
    // In a long document the blocks styled for the first time (or restyled from scratch) far from
    // the view and the caret are left for catchUp(): the first page shows without waiting for them.
    const bool defers = !plain && m_blocks.count() > m_deferFrom;
    const int caretBlock = view.textCursor().blockNumber();
    const auto outsideStretch = [&](int number) {
        const qsizetype start = m_blocks.start(number);
        return scanning() && (start < m_stretch.location || start >= m_stretch.end());
    };
    const auto later = [&](int number) {
        return outsideStretch(number)
            || (defers && std::abs(number - caretBlock) > caretReach && layout->farFromView(number));
    };
    QList<quint64> digests;
    // Room for blocks to come, so that a long document's first Return copies no list.
    if (!plain)
        digests.reserve(m_blocks.count() + m_blocks.count() / 64 + 16);
    int number = 0;
    bool owed = false;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next(), ++number) {
        if (plain || number >= m_blocks.count()) {
            if (!layout->blockStyle(block).isEmpty())
                layout->setBlockStyle(block, {});
            continue;
        }
        // Blocks the edits did not touch keep what was written, unless what they are made of
        // changed (a marker revealed, an element moved); those still owed stay owed.
        const bool untouched = number < m_dirtyFirst || number > m_dirtyLast;
        const int old = number < m_dirtyFirst ? number : number - shift;
        const bool known = !previous.isEmpty() && untouched && old >= 0 && old < previous.size();
        if ((previous.isEmpty() || (known && previous[old] == owedDigest)) && later(number)) {
            digests.append(owedDigest);
            owed = true;
            continue;
        }
        const quint64 digest = recipe(number);
        if (known && previous[old] == digest) {
            digests.append(digest);
            continue;
        }
        digests.append(digest);
        const InkBlockStyle style = finalStyle(number);
        ++m_timing.blocksCompared;
        if (layout->blockStyle(block) == style)
            continue;
        layout->setBlockStyle(block, style);
        ++m_timing.blocksWritten;
    }
    m_appliedDigests = digests;
    if (owed)
        m_owedNext = 0;
    m_timing.apply += clock.nsecsElapsed();
}

bool MarkdownPaperStyler::catchUp(InkTextView &view)
{
    QTextDocument *document = view.document();
    InkLayoutManager *layout = view.inkLayout();
    // Digests hold only for the text of the last refresh; the next refresh comes first.
    if (!document || !layout || m_showingSource || !m_styled || !m_source || m_edits.edited()
        || m_appliedDigests.size() != m_blocks.count() || document->blockCount() != m_blocks.count())
        return false;
    if (scanning()) {
        scanOn(view, m_catchUpSlice);
        return true;
    }
    QElapsedTimer clock;
    clock.start();
    const auto write = [&](int number) {
        const QTextBlock block = document->findBlockByNumber(number);
        const InkBlockStyle style = finalStyle(number);
        m_appliedDigests[number] = recipe(number);
        if (layout->blockStyle(block) != style)
            layout->setBlockStyle(block, style);
    };
    // What scrolled into view first, then the rest in order.
    const auto [nearFirst, nearLast] = layout->blocksNearView();
    for (int number = std::max(nearFirst, 0); number <= nearLast && number < m_appliedDigests.size();
         ++number) {
        if (m_appliedDigests[number] == owedDigest)
            write(number);
    }
    while (m_owedNext < m_appliedDigests.size()) {
        if (clock.nsecsElapsed() > m_catchUpSlice)
            return true;
        if (m_appliedDigests[m_owedNext] == owedDigest)
            write(m_owedNext);
        ++m_owedNext;
    }
    return false;
}

bool MarkdownPaperStyler::scanOn(InkTextView &view, qint64 budgetNs)
{
    const QString &text = *m_source;
    const qreal pixelsPerPoint = view.viewport()->logicalDpiY() / 72.0;
    if (!m_wholeScan.advance(budgetNs, text, m_baseFormat, pixelsPerPoint, m_blocks))
        return false;
    m_wholeScan.take(m_markup, m_baseStyles);
    const int count = m_blocks.count();
    m_folds.build(m_markup, text, m_baseFormat, m_assets, m_imageCache);
    m_blocks.index(m_markup, m_folds.list());
    m_foresight.forget();
    // Reveal indexes named the stretch's markers and folds.
    m_reveal.reveal(*view.document(), PaperCaretReveal::selections(view.textCursor(), text.size()),
        m_revealed, m_expanded);
    for (int block = 0; block < m_appliedDigests.size() && block < count; ++block) {
        if (m_appliedDigests[block] != owedDigest && m_appliedDigests[block] != recipe(block))
            m_appliedDigests[block] = owedDigest;
    }
    m_owedNext = 0;
    return true;
}
