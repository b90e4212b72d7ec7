/*
 * Checks the spelling of paragraphs near the view in short timed slices on the GUI thread and
 * stores each block's misspelt word ranges on the layout. Edits, caret moves, scrolling, checker
 * changes and the first paint all start one single-shot timer, whose timeout runs checkSlice and
 * reschedules at once while work remains. Each block's result is remembered under a hash of its
 * text, the checker generation, the typing offset and its non-prose ranges, so unchanged blocks
 * are skipped. The context menu offers suggestions for a misspelt word and replaces it as its own
 * undo step.
 */
#include "PaperSpelling.h"

#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "MarkdownPaperStyler.h"
#include "ProseWords.h"
#include "SpellChecker.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

// Paragraphs checked beyond the view: one view's height above and below it.
constexpr qreal nearViews = 1.0;
// Caps how many blocks one pass looks at, however short they are.
constexpr int mostBlocks = 400;

} // namespace

PaperSpelling::PaperSpelling(
    InkTextView &view, const MarkdownPaperStyler *styler, SpellChecker &checker, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_styler(styler)
    , m_checker(checker)
{
    m_timer.setSingleShot(true);
    // checkSlice answers false when time ran out with blocks left, and the next slice then runs on
    // the next turn of the event loop.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!checkSlice())
            schedule(0);
    });
    QTextDocument *document = view.document();
    // Records where the edit ended (from + added) so the word there is left alone, and waits for a
    // pause in typing before checking.
    connect(document, &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        if (!m_checker.active())
            return;
        m_typingAt = from + added;
        m_timer.start(typingPauseMs);
    });
    connect(&view, &QTextEdit::cursorPositionChanged, this, [this] {
        // The caret left the word it typed: that word is checked now.
        if (m_typingAt >= 0 && m_view.textCursor().position() != m_typingAt) {
            m_typingAt = -1;
            // Forgets the stored key of the block the caret is now in, so the next slice checks it
            // again.
            m_checked.remove(m_view.document()->findBlock(m_view.textCursor().position()).blockNumber());
            if (!m_timer.isActive())
                schedule(scrollPauseMs);
        }
    });
    connect(view.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!m_timer.isActive() && m_checker.active())
            schedule(scrollPauseMs);
    });
    connect(&checker, &SpellChecker::changed, this, [this] {
        // A new generation changes every block's key, so each block is checked again.
        ++m_generation;
        schedule(0);
    });
    // The first page shows before anything is checked.
    view.viewport()->installEventFilter(this);
}

bool PaperSpelling::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_view.viewport()) {
        // Runs once: the filter removes itself on the viewport's first paint.
        watched->removeEventFilter(this);
        if (!m_timer.isActive())
            schedule(scrollPauseMs);
    }
    // Never consumes the event, so the paint goes ahead.
    return false;
}

PaperSpelling::~PaperSpelling() = default;

void PaperSpelling::schedule(int delayMs)
{
    m_timer.start(delayMs);
}

void PaperSpelling::checkNow()
{
    m_timer.stop();
    // Runs slices back to back until one reports that every due block is done.
    while (!checkSlice()) { }
}

QList<QTextBlock> PaperSpelling::dueBlocks() const
{
    const InkLayoutManager *layout = m_view.inkLayout();
    const QTextDocument *document = m_view.document();
    const QRectF visible = layout->visibleRect();
    // Reach is at least 200 px: with a 600 px view, blocks from 600 px above its top to 600 px
    // below its bottom are due.
    const qreal reach = std::max<qreal>(visible.height(), 200) * nearViews;
    const qreal top = visible.top() - reach;
    const qreal bottom = visible.bottom() + reach;
    QList<QTextBlock> blocks;
    // Hit-tests just inside the text inset at the upper edge of the reach; a negative answer
    // starts from the document's start.
    const int first
        = layout->hitTest(QPointF(layout->horizontalInset() + 1, std::max<qreal>(top, 0)), Qt::FuzzyHit);
    for (QTextBlock block = document->findBlock(std::max(first, 0));
         block.isValid() && blocks.size() < mostBlocks; block = block.next()) {
        if (layout->blockBoundingRect(block).top() > bottom)
            break;
        blocks.append(block);
    }
    const QTextBlock caret = document->findBlock(m_view.textCursor().position());
    // The caret's block is added even when it lies outside the reach or past the cap.
    if (caret.isValid() && !blocks.contains(caret))
        blocks.append(caret);
    return blocks;
}

bool PaperSpelling::checkSlice()
{
    if (!m_checker.active()) {
        clearAll();
        return true;
    }
    m_cleared = false;
    // Until the styler has scanned the text, nothing tells code from prose.
    if (m_styler && !m_styler->source()) {
        if (++m_staleRetries <= staleRetries)
            schedule(typingPauseMs);
        return true;
    }
    QElapsedTimer clock;
    clock.start();
    InkLayoutManager *layout = m_view.inkLayout();
    QList<QTextBlock> blocks = dueBlocks();
    // Sorted by position, since the caret's block may have been appended out of order and the
    // partition_point below needs order.
    std::sort(blocks.begin(), blocks.end(),
        [](const QTextBlock &a, const QTextBlock &b) { return a.position() < b.position(); });

    // What the markup knows is not prose, for all the blocks at once: one walk over the markup.
    const MarkdownPaperMarkup *markup = nullptr;
    const QString *source = nullptr;
    // In source view there is no markup, so every word counts as prose and blocks are not compared
    // with a styled source.
    if (m_styler && m_styler->source() && !m_styler->showingSource()) {
        markup = &m_styler->markup();
        source = &*m_styler->source();
    }
    QList<QList<TextRange>> notProse(blocks.size());
    if (markup && !blocks.isEmpty()) {
        const qsizetype spanStart = blocks.front().position();
        const qsizetype spanEnd = blocks.back().position() + blocks.back().length();
        // One query for the span from the first block's start to the last block's end; the ranges
        // come back relative to spanStart.
        for (const TextRange &range : ProseWords::notProse(*markup, {spanStart, spanEnd - spanStart})) {
            const qsizetype from = range.location + spanStart;
            const qsizetype to = range.end() + spanStart;
            // Finds the first block ending after from, then clips the range to each block it
            // spans: a range 10..25 over blocks at 0 (length 15) and 15 (length 20) gives 10..15
            // in the first and 0..10 in the second.
            auto it = std::partition_point(blocks.cbegin(), blocks.cend(),
                [from](const QTextBlock &block) { return block.position() + block.length() <= from; });
            for (; it != blocks.cend() && it->position() < to; ++it) {
                const qsizetype start = it->position();
                const qsizetype clippedFrom = std::max(from, start) - start;
                const qsizetype clippedTo = std::min<qsizetype>(to, start + it->length()) - start;
                if (clippedFrom < clippedTo)
                    notProse[it - blocks.cbegin()].append({clippedFrom, clippedTo - clippedFrom});
            }
        }
    }

    const int caret = m_view.textCursor().position();
    bool stale = false;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const QTextBlock &block = blocks[i];
        const QString text = block.text();
        // The markup is of the text as last styled; a block it does not describe waits.
        if (source
            && (source->size() < block.position() + text.size()
                || QStringView(*source).mid(block.position(), text.size()) != text)) {
            stale = true;
            continue;
        }
        std::sort(notProse[i].begin(), notProse[i].end(),
            [](const TextRange &a, const TextRange &b) { return a.location < b.location; });
        // The typing offset inside the block, or -1 when typing is elsewhere, is part of the key,
        // so a change in where typing ended checks the block again.
        size_t key = qHashMulti(0, text, m_generation,
            block.position() <= m_typingAt && m_typingAt <= block.position() + text.size()
                ? m_typingAt - block.position()
                : -1);
        for (const TextRange &range : std::as_const(notProse[i]))
            key = qHashMulti(key, range.location, range.length);
        // Keyed by block number: a matching key means the same text, generation, typing offset and
        // non-prose ranges were already checked.
        if (const auto checked = m_checked.constFind(block.blockNumber());
            checked != m_checked.cend() && *checked == key)
            continue;
        QList<TextRange> misspelt;
        for (const TextRange &word : ProseWords::inBlock(text, notProse[i])) {
            // The word being typed is judged once the caret leaves it.
            if (m_typingAt == caret && block.position() + word.end() == caret)
                continue;
            if (m_checker.isMisspelt(text.mid(word.location, word.length)))
                misspelt.append(word);
        }
        layout->setMisspellings(block, misspelt);
        m_checked.insert(block.blockNumber(), key);
        // After sliceMs the pass stops with blocks left and answers false; finished blocks keep
        // their keys, so the next slice skips them.
        if (clock.elapsed() >= sliceMs && i + 1 < blocks.size()) {
            m_longestSlice = std::max(m_longestSlice, clock.nsecsElapsed());
            return false;
        }
    }
    m_longestSlice = std::max(m_longestSlice, clock.nsecsElapsed());
    // A pass with no stale block resets the count; otherwise stale blocks are retried after a
    // typing pause, up to staleRetries passes in a row.
    if (!stale)
        m_staleRetries = 0;
    else if (++m_staleRetries <= staleRetries)
        schedule(typingPauseMs);
    return true;
}

void PaperSpelling::clearAll()
{
    // Keys are dropped on every call, so a checker that becomes active again checks every block;
    // the walk that clears the layout runs once until checkSlice resets m_cleared.
    m_checked.clear();
    if (m_cleared)
        return;
    m_cleared = true;
    InkLayoutManager *layout = m_view.inkLayout();
    for (QTextBlock block = m_view.document()->begin(); block.isValid(); block = block.next()) {
        if (!layout->misspellings(block).isEmpty())
            layout->setMisspellings(block, {});
    }
}

std::optional<TextRange> PaperSpelling::misspeltWordAt(int position) const
{
    const QTextBlock block = m_view.document()->findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    const int local = position - block.position();
    for (const TextRange &range : m_view.inkLayout()->misspellings(block)) {
        // Both ends are inclusive, so a position just after the last letter still finds the word.
        if (range.location <= local && local <= range.end())
            return TextRange {block.position() + range.location, range.length};
    }
    return std::nullopt;
}

void PaperSpelling::addMenuItems(QMenu &menu, int position)
{
    const std::optional<TextRange> word = misspeltWordAt(position);
    if (!word || !m_checker.active())
        return;
    // The word's current text, read from its block; replaceWord later compares against it before
    // replacing.
    const QString text
        = m_view.document()
              ->findBlock(int(word->location))
              .text()
              .mid(word->location - m_view.document()->findBlock(int(word->location)).position(),
                  word->length);
    // Items go above the menu's first action; with an empty menu before is null and they are
    // appended.
    QAction *before = menu.actions().value(0);
    const auto add = [&](QAction *action) { menu.insertAction(before, action); };
    const QStringList suggestions = m_checker.suggestions(text, 6);
    for (const QString &suggestion : suggestions) {
        auto *action = new QAction(suggestion, &menu);
        connect(action, &QAction::triggered, this,
            [this, range = *word, text, suggestion] { replaceWord(range, text, suggestion); });
        add(action);
    }
    if (suggestions.isEmpty()) {
        auto *none = new QAction(QStringLiteral("No Guesses Found"), &menu);
        none->setEnabled(false);
        add(none);
    }
    menu.insertSeparator(before);
    auto *learn = new QAction(QStringLiteral("Add to Dictionary"), &menu);
    connect(learn, &QAction::triggered, this, [this, text] { m_checker.addToDictionary(text); });
    add(learn);
    auto *ignore = new QAction(QStringLiteral("Ignore Word"), &menu);
    connect(ignore, &QAction::triggered, this, [this, text] { m_checker.ignore(text); });
    add(ignore);
    // A separator below the spelling items only when other items follow them.
    if (before)
        menu.insertSeparator(before);
}

void PaperSpelling::replaceWord(TextRange word, const QString &expected, const QString &replacement)
{
    QTextDocument *document = m_view.document();
    // A range that reaches or passes the document's character count no longer fits and is left
    // alone.
    if (word.end() >= document->characterCount())
        return;
    QTextCursor cursor(document);
    cursor.setPosition(int(word.location));
    cursor.setPosition(int(word.end()), QTextCursor::KeepAnchor);
    // The text there must still be the word the menu showed; if it has changed since, nothing is
    // replaced.
    if (cursor.selectedText() != expected)
        return;
    // Its own undo step, joined neither to the typing before nor to the typing after.
    m_view.breakUndoCoalescing();
    // The edit block makes the replacement a single undo step.
    cursor.beginEditBlock();
    cursor.insertText(replacement);
    cursor.endEditBlock();
    m_view.breakUndoCoalescing();
}
