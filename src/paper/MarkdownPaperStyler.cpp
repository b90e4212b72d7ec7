#include "MarkdownPaperStyler.h"

#include "InkAttribute.h"
#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "LetterFormatting.h"
#include "MarkdownImages.h"
#include "MarkdownPaperRescan.h"
#include "MarkdownPaperTable.h"
#include "MarkdownTaskCheckboxTag.h"
#include "private/PaperFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <functional>

namespace {

using Markup = MarkdownPaperMarkup;
using FormatRange = QTextLayout::FormatRange;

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

QString documentText(const QTextDocument &document)
{
    QString text = document.toRawText();
    const qsizetype length = std::max(document.characterCount() - 1, 0);
    if (text.size() > length)
        text.truncate(length);
    std::replace(text.begin(), text.end(), QChar(QChar::ParagraphSeparator), QChar(u'\n'));
    return text;
}

QColor inkOf(const QTextCharFormat &format)
{
    return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor(Qt::black);
}

// Replaces or changes the formats of [start, end) in a sorted list of non-overlapping ranges.
// `make` receives the format found there (none in a gap) and gives the one to use.
void overlay(QList<FormatRange> &ranges, int start, int end,
    const std::function<QTextCharFormat(const QTextCharFormat *)> &make)
{
    if (end <= start)
        return;
    // Edited in place: a block's list is overlaid once per marker, and the ranges around each
    // marker stay as they are.
    auto first = std::lower_bound(ranges.cbegin(), ranges.cend(), start,
        [](const FormatRange &range, int position) { return range.start + range.length <= position; });
    qsizetype i = first - ranges.cbegin();
    int at = start;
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
            fill(from);
            FormatRange &same = ranges[i];
            same.format = make(&same.format);
            same.start = from;
            same.length = to - from;
            ++i;
        }
        at = to;
        if (rangeEnd > end) {
            ranges.insert(i, std::move(after));
            return;
        }
    }
    fill(end);
}

// The end of the user-perceived character at `position`; looks at a few code units only, so
// that it costs nothing on a long text.
qsizetype clusterEnd(const QString &text, qsizetype position)
{
    const qsizetype length = std::min<qsizetype>(text.size() - position, 32);
    if (length <= 0)
        return position;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text.constData() + position, length);
    const qsizetype next = clusters.toNextBoundary();
    return position + (next > 0 ? next : 1);
}

// The start of the user-perceived character before `position`.
qsizetype clusterStartBefore(const QString &text, qsizetype position)
{
    const qsizetype from = std::max<qsizetype>(position - 32, 0);
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text.constData() + from, position - from);
    clusters.toEnd();
    const qsizetype previous = clusters.toPreviousBoundary();
    return previous >= 0 ? from + previous : position - 1;
}

QTextCharFormat emphasisFormat(const QTextCharFormat &base, TextEmphasis emphasis)
{
    QTextCharFormat format = base;
    format.merge(LetterFormatting::attributes(emphasis));
    format.clearProperty(InkAttribute::emphasis);
    return format;
}

} // namespace

MarkdownPaperStyler::MarkdownPaperStyler() = default;

MarkdownPaperStyler::~MarkdownPaperStyler()
{
    QObject::disconnect(m_tracking);
}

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
    m_foreseenFrom.reset();
    QElapsedTimer clock;
    clock.start();

    // Reading a long document costs more than a caret move may take, so the text is read only
    // when the document reports an edit since the last refresh; the edits' span also tells
    // which blocks may have changed under the styling.
    if (m_trackedDocument != document) {
        QObject::disconnect(m_tracking);
        m_trackedDocument = document;
        m_edits = std::make_shared<EditLog>();
        m_tracking = QObject::connect(
            document, &QTextDocument::contentsChange, [edits = m_edits](int from, int removed, int added) {
                EditLog &log = *edits;
                if (!log.edited) {
                    log = {true, false, from, from + added};
                    return;
                }
                const int end
                    = log.end >= from ? std::max(log.end + added - removed, from + added) : from + added;
                log.start = std::min(log.start, from);
                log.end = std::max(end, from + added);
            });
    }
    const EditLog edits = *m_edits;
    QString text;
    bool changed = false;
    if (!m_source || edits.edited) {
        text = documentText(*document);
        changed = !m_source || *m_source != text;
    } else {
        text = *m_source;
    }

    bool rebuild = reset || changed || showingSource != m_showingSource;
    const bool modeChanged = showingSource != m_showingSource;
    // Only an edit of the text, with everything else as it was, may rescan just what it touched.
    const bool rescannable
        = changed && !reset && !modeChanged && !edits.whole && m_styled && m_source && assets == m_assets;
    const std::optional<QString> previousSource = m_source;

    if (assets != m_assets) {
        m_imageCache.clear();
        rebuild = true;
    }
    m_forgetFolds = m_forgetFolds || reset;
    m_assets = assets;
    m_showingSource = showingSource;
    m_source = text;
    m_timing.rebuilt = rebuild;
    // Digests say what we last wrote; they only hold while nothing but the edits wrote since.
    if (reset || modeChanged || (changed && edits.whole))
        m_appliedDigests.clear();
    const int oldBlockCount = int(m_blockStarts.size());
    m_timing.scan = clock.nsecsElapsed();

    if (showingSource) {
        if (rebuild) {
            m_styled = false;
            m_markup = {};
            m_folds.clear();
            m_foldSources.clear();
            m_revealed.clear();
            m_expanded.clear();
            m_previousCaret.reset();
            m_baseStyles.clear();
            m_appliedDigests.clear();
            applyAll(view, true, 0);
        }
        *m_edits = {false, false, 0, 0};
        return;
    }

    if (rebuild || !m_styled || m_blockStarts.size() != document->blockCount()) {
        if (!rebuild)
            m_appliedDigests.clear();
        rebuild = true;
        std::optional<MarkdownPaperRescan::Result> markup;
        if (rescannable) {
            QElapsedTimer rescanClock;
            rescanClock.start();
            // The scan is handed over to be brought up to date in place; rebuild() takes the
            // result back, or scans anew.
            markup = MarkdownPaperRescan::after(
                std::move(m_markup), *previousSource, text, edits.start, edits.end);
            m_timing.scan += rescanClock.nsecsElapsed();
            m_timing.rescanned = markup.has_value();
        }
        this->rebuild(view, text, std::move(markup));
    }

    QElapsedTimer revealClock;
    revealClock.start();
    skipTable(view, text);
    QList<int> revealed;
    QList<bool> expanded;
    reveal(*document, selections(view, text), revealed, expanded);
    m_timing.reveal = revealClock.nsecsElapsed();

    if (rebuild) {
        m_revealed = revealed;
        m_expanded = expanded;
        if (!m_appliedDigests.isEmpty()) {
            m_dirtyFirst = blockOf(edits.start);
            m_dirtyLast = blockOf(std::max(edits.end, edits.start));
        }
        applyAll(view, false, oldBlockCount);
    } else if (revealed != m_revealed || expanded != m_expanded) {
        const QList<int> blocks = blocksChangedBy(revealed, expanded);
        m_revealed = revealed;
        m_expanded = expanded;
        applyBlocks(view, blocks);
    }
    *m_edits = {false, false, 0, 0};
}

QList<int> MarkdownPaperStyler::blocksChangedBy(const QList<int> &revealed, const QList<bool> &expanded) const
{
    QList<int> blocks;
    const auto touch = [&](TextRange range) {
        const int first = std::max(blockOf(range.location), 0);
        const int last = std::max(blockOf(std::max(range.end() - 1, range.location)), first);
        for (int block = first; block <= last; ++block)
            blocks.append(block);
    };
    QList<int> flipped;
    std::set_symmetric_difference(
        m_revealed.begin(), m_revealed.end(), revealed.begin(), revealed.end(), std::back_inserter(flipped));
    for (const int marker : std::as_const(flipped))
        touch(m_markup.markers[marker].range);
    for (qsizetype i = 0; i < expanded.size(); ++i) {
        if (i >= m_expanded.size() || expanded[i] != m_expanded[i])
            touch(m_folds[i].range);
    }
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    return blocks;
}

bool MarkdownPaperStyler::foresee(InkTextView &view)
{
    // The moves a writer makes most between keys; one is foreseen per call.
    static constexpr QTextCursor::MoveOperation moves[]
        = {QTextCursor::Down, QTextCursor::Up, QTextCursor::Right, QTextCursor::Left};
    constexpr int moveCount = int(std::size(moves));
    const QTextDocument *document = view.document();
    InkLayoutManager *layout = view.inkLayout();
    // Styling that does not yet match the text has nothing to foresee from.
    if (!document || !layout || m_showingSource || !m_styled || !m_source || m_edits->edited)
        return false;
    const QTextCursor cursor = view.textCursor();
    if (cursor.hasSelection())
        return false;
    if (m_foreseenFrom != cursor.position()) {
        m_foreseenFrom = cursor.position();
        m_foreseenMoves = 0;
    }
    if (m_foreseenMoves >= moveCount)
        return false;
    QTextCursor moved = cursor;
    if (moved.movePosition(moves[m_foreseenMoves++]) && moved.position() != cursor.position()) {
        QList<int> revealed;
        QList<bool> expanded;
        reveal(*document, {{moved.position(), moved.position()}}, revealed, expanded);
        // A fold opening draws an element, which is never kept as a picture.
        if (revealed != m_revealed && expanded == m_expanded) {
            const QList<int> blocks = blocksChangedBy(revealed, expanded);
            // The block styles as that move would make them, with the revealed markers it would
            // leave.
            std::swap(m_revealed, revealed);
            QList<std::pair<QTextBlock, InkBlockStyle>> styles;
            for (const int number : blocks) {
                const QTextBlock block = document->findBlockByNumber(number);
                if (block.isValid() && number < m_blockStarts.size())
                    styles.append({block, finalStyle(number, view)});
            }
            std::swap(m_revealed, revealed);
            for (const auto &[block, style] : std::as_const(styles))
                layout->foresee(block, style);
        }
    }
    return m_foreseenMoves < moveCount;
}

int MarkdownPaperStyler::blockOf(qsizetype position) const
{
    return std::max(int(std::upper_bound(m_blockStarts.cbegin(), m_blockStarts.cend(), int(position))
                        - m_blockStarts.cbegin())
            - 1,
        0);
}

void MarkdownPaperStyler::rebuild(
    InkTextView &view, const QString &text, std::optional<MarkdownPaperRescan::Result> rescanned)
{
    QElapsedTimer clock;
    clock.start();
    std::optional<TextRange> region;
    if (rescanned) {
        m_markup = std::move(rescanned->markup);
        region = rescanned->region;
    } else {
        m_markup = MarkdownPaperMarkup(text);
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
        m_foldSources.clear();
        region.reset();
    }
    m_forgetFolds = false;
    m_baseFormat = view.baseFormat();
    const int oldCount = int(m_blockStarts.size());
    m_blockStarts.clear();
    m_blockStarts.append(0);
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1))
        m_blockStarts.append(int(at + 1));
    const int count = int(m_blockStarts.size());
    const int shift = count - oldCount;
    int first = 0;
    int last = count - 1;
    if (region && m_baseStyles.size() == oldCount) {
        first = blockOf(region->location);
        last = blockOf(region->end());
        // The blocks after the region are the old ones moved by `shift`.
        if (last - shift < first - 1 || last - shift >= oldCount)
            first = 0, last = count - 1;
    } else {
        region.reset();
    }
    QList<InkBlockStyle> styles;
    QList<quint64> digests;
    buildStyled(view, text, markup, first, last, styles, digests);
    if (first == 0 && last == count - 1) {
        m_baseStyles = std::move(styles);
        m_baseDigests = std::move(digests);
    } else {
        const int oldAfter = last + 1 - shift;
        m_baseStyles = m_baseStyles.mid(0, first) + styles + m_baseStyles.mid(oldAfter);
        m_baseDigests = m_baseDigests.mid(0, first) + digests + m_baseDigests.mid(oldAfter);
    }
    m_folds = renderedElements(markup, view, text);
    indexByBlock();
    m_styled = true;
    m_timing.style = clock.nsecsElapsed();
}

void MarkdownPaperStyler::buildStyled(InkTextView &view, const QString &text,
    const MarkdownPaperMarkup &markup, int firstBlock, int lastBlock, QList<InkBlockStyle> &blockStyles,
    QList<quint64> &blockDigests) const
{
    // Keys are worked out for the characters of the blocks asked for only.
    const qsizetype length = text.size();
    const qsizetype spanStart = m_blockStarts.value(firstBlock);
    // An empty block takes its look from its line feed, so the span ends past the last one's.
    const qsizetype spanEnd = lastBlock + 1 < m_blockStarts.size() ? m_blockStarts[lastBlock + 1] : length;
    std::vector<quint64> keys(size_t(std::max<qsizetype>(spanEnd - spanStart, 0)), 0);
    const auto each = [&](TextRange range, const std::function<void(quint64 &)> &change) {
        const qsizetype from = std::clamp<qsizetype>(range.location, spanStart, spanEnd);
        const qsizetype to = std::clamp<qsizetype>(range.end(), from, spanEnd);
        for (qsizetype i = from; i < to; ++i)
            change(keys[size_t(i - spanStart)]);
    };
    for (const Markup::StyledRange &styled : markup.styles) {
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

    const QFont baseFont = m_baseFormat.font();
    const qreal pixelsPerPoint = view.viewport()->logicalDpiY() / 72.0;
    const qreal baseSize = pointSize(baseFont) * (baseFont.pointSizeF() > 0 ? pixelsPerPoint : 1.0);
    QHash<quint64, QTextCharFormat> formats;
    const auto formatFor = [&](quint64 key) -> const QTextCharFormat & {
        auto found = formats.find(key);
        if (found != formats.end())
            return *found;
        const TextEmphasis emphasis = emphasisOf(key);
        QTextCharFormat format = emphasisFormat(m_baseFormat, emphasis);
        if (m_baseFormat.hasProperty(QTextFormat::FontFamilies)
            || m_baseFormat.hasProperty(QTextFormat::FontPointSize)) {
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
            format.setForeground(withAlpha(inkOf(m_baseFormat), quoteAlpha));
        if (key & linkBit)
            format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        return *formats.insert(key, format);
    };

    blockStyles.clear();
    blockStyles.reserve(lastBlock - firstBlock + 1);
    blockDigests.clear();
    blockDigests.reserve(lastBlock - firstBlock + 1);
    const auto keyAt = [&](qsizetype position) { return keys[size_t(position - spanStart)]; };
    for (int block = firstBlock; block <= lastBlock; ++block) {
        const int start = m_blockStarts[block];
        const int end = block + 1 < m_blockStarts.size() ? m_blockStarts[block + 1] - 1 : int(length);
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

QList<MarkdownPaperStyler::Fold> MarkdownPaperStyler::renderedElements(
    const MarkdownPaperMarkup &markup, InkTextView &view, const QString &text)
{
    (void)view;
    // A table or picture whose source reads as before keeps its elements, moved to where the
    // source now lies: the styling around it then compares equal and nothing is handed to the
    // layout again, wherever the edit was.
    QMultiHash<QString, qsizetype> previous;
    for (qsizetype i = 0; i < m_folds.size(); ++i)
        previous.insert(m_foldSources.value(i), i);
    QList<bool> taken(m_folds.size(), false);
    const auto reusable = [&](const QString &key, qsizetype elementCount) -> const Fold * {
        const QList<qsizetype> candidates = previous.values(key);
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            if (!taken[*it] && m_folds[*it].elements.size() == elementCount) {
                taken[*it] = true;
                return &m_folds[*it];
            }
        }
        return nullptr;
    };

    QList<Fold> folds;
    QStringList sources;
    const QTextCharFormat base = m_baseFormat;
    const QFont paperFont = base.hasProperty(QTextFormat::FontFamilies) ? base.font() : QFont(QString(), 18);
    const MarkdownPaperTable::FormatForEmphasis formatFor
        = [base](TextEmphasis emphasis) { return emphasisFormat(base, emphasis); };
    for (const Markup::Table &table : markup.tables) {
        const QString key = QStringLiteral("table:") + text.mid(table.range.location, table.range.length);
        if (const Fold *old = reusable(key, table.rows.size() + 1)) {
            Fold fold {table.range, old->elements};
            for (qsizetype row = 0; row < table.rows.size(); ++row)
                fold.elements[row]->moveTo(table.rows[row].range);
            fold.elements.last()->moveTo(table.separator);
            if (const std::shared_ptr<MarkdownPaperTable> paperTable = fold.elements.first()->table())
                paperTable->moveTo(table);
            folds.append(fold);
            sources.append(key);
            continue;
        }
        auto paperTable = std::make_shared<MarkdownPaperTable>(table, paperFont, inkOf(base), formatFor);
        Fold fold {table.range, {}};
        for (qsizetype row = 0; row < table.rows.size(); ++row) {
            fold.elements.append(QSharedPointer<MarkdownPaperElement>::create(
                MarkdownPaperElement::Row {paperTable, row}, table.rows[row].range));
        }
        fold.elements.append(QSharedPointer<MarkdownPaperElement>::create(
            MarkdownPaperElement::Separator {paperTable}, table.separator));
        folds.append(fold);
        sources.append(key);
    }
    if (!markup.images.isEmpty()) {
        QList<ScopedImageAccess> grants;
        if (m_assets.access)
            grants.append(*m_assets.access);
        MarkdownImages resolver(m_assets.documentURL.value_or(QUrl()), grants);
        for (const Markup::Image &image : markup.images) {
            const QImage picture = m_imageCache.image(image.destination, resolver);
            if (picture.isNull())
                continue;
            const QString key = QStringLiteral("image:") + text.mid(image.range.location, image.range.length);
            const Fold *old = reusable(key, 1);
            if (old
                && std::get<MarkdownPaperElement::Image>(old->elements.first()->content()).image.cacheKey()
                    == picture.cacheKey()) {
                old->elements.first()->moveTo(image.range);
                folds.append({image.range, old->elements});
            } else {
                folds.append({image.range,
                    {QSharedPointer<MarkdownPaperElement>::create(
                        MarkdownPaperElement::Image {picture}, image.range)}});
            }
            sources.append(key);
        }
    }
    m_foldSources = sources;
    return folds;
}

void MarkdownPaperStyler::indexByBlock()
{
    const qsizetype count = m_blockStarts.size();
    // Items come mostly in text order, so the block of the previous one is the place to start
    // looking; a binary search only for jumps.
    int hint = 0;
    const auto blockOf = [this, count, &hint](qsizetype position) {
        const QList<int> &starts = m_blockStarts;
        for (int step = 0; step < 4 && hint >= 0 && hint < count; ++step) {
            if (position < starts[hint]) {
                --hint;
            } else if (hint + 1 < count && position >= starts[hint + 1]) {
                ++hint;
            } else {
                return hint;
            }
        }
        hint = int(std::upper_bound(starts.cbegin(), starts.cend(), int(position)) - starts.cbegin()) - 1;
        hint = std::max(hint, 0);
        return hint;
    };
    // Counts the blocks of every item's range first, then fills them in item order.
    const auto build = [&](BlockIndex &index, qsizetype itemCount, const auto &rangeOf) {
        QList<std::pair<int, int>> spans(itemCount, {0, -1});
        QList<int> sizes(count + 1, 0);
        for (qsizetype i = 0; i < itemCount; ++i) {
            const TextRange range = rangeOf(i);
            if (range.length <= 0 || range.location < 0)
                continue;
            const int first = std::max(blockOf(range.location), 0);
            const int last = std::min(blockOf(range.end() - 1), int(count) - 1);
            spans[i] = {first, last};
            for (int block = first; block <= last; ++block)
                ++sizes[block + 1];
        }
        for (qsizetype block = 0; block < count; ++block)
            sizes[block + 1] += sizes[block];
        index.starts = sizes;
        index.items = QList<int>(sizes.value(count), 0);
        QList<int> next = sizes;
        for (qsizetype i = 0; i < itemCount; ++i) {
            for (int block = spans[i].first; block <= spans[i].second; ++block)
                index.items[next[block]++] = int(i);
        }
    };
    const QList<Markup::Marker> &markers = m_markup.markers;
    build(m_blockMarkers, markers.size(), [&](qsizetype i) { return markers[i].range; });
    build(m_revealCandidates, markers.size(), [&](qsizetype i) {
        const Markup::Marker &marker = markers[i];
        const TextRange reach = marker.inlineRange ? *marker.inlineRange : marker.range;
        const qsizetype from = std::min(reach.location, marker.range.location);
        return TextRange {from, std::max(reach.end(), marker.range.end()) - from};
    });
    build(m_blockFolds, m_folds.size(), [&](qsizetype i) { return std::as_const(m_folds)[i].range; });
    build(m_blockCheckboxes, m_markup.checkboxes.size(),
        [&](qsizetype i) { return m_markup.checkboxes[i].range; });
}

QList<MarkdownPaperStyler::Selection> MarkdownPaperStyler::selections(
    InkTextView &view, const QString &text) const
{
    const QTextCursor cursor = view.textCursor();
    Selection selection {cursor.selectionStart(), cursor.selectionEnd()};
    if (selection.start < 0 || selection.end > text.size())
        return {};
    return {selection};
}

void MarkdownPaperStyler::skipTable(InkTextView &view, const QString &text)
{
    const QList<Selection> selected = selections(view, text);
    if (selected.size() != 1 || !selected.first().isCaret())
        return;
    int caret = selected.first().start;
    // Only a table at the caret's block can hold it.
    for (const int index : m_blockFolds.value(blockOf(caret))) {
        const Fold &fold = m_folds[index];
        if (fold.elements.isEmpty() || fold.elements.first()->kind() != InkPaperElement::Kind::row
            || fold.range.isEmpty() || !fold.range.contains(caret))
            continue;
        const QTextBlock last = view.document()->findBlock(int(fold.range.end() - 1));
        const int after = std::min(last.position() + last.length(), int(text.size()));
        const int before
            = fold.range.location > 0 ? int(clusterStartBefore(text, fold.range.location)) : after;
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
    m_previousCaret = caret;
}

void MarkdownPaperStyler::reveal(const QTextDocument &document, const QList<Selection> &selected,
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
        for (int block = first.blockNumber();
             block <= last.blockNumber() && block < m_revealCandidates.size(); ++block) {
            for (const int index : m_revealCandidates.value(block)) {
                const Markup::Marker &marker = m_markup.markers[index];
                bool shown = false;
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
    std::sort(revealed.begin(), revealed.end());
    revealed.erase(std::unique(revealed.begin(), revealed.end()), revealed.end());

    // Likewise only folds at the selected blocks can open.
    expanded = QList<bool>(m_folds.size(), false);
    for (const Selection &selection : selected) {
        const int first = blockOf(selection.start);
        const int last = blockOf(selection.end > selection.start ? selection.end - 1 : selection.start);
        for (int block = first; block <= last && block < m_blockFolds.size(); ++block) {
            for (const int index : m_blockFolds.value(block)) {
                const Fold &fold = m_folds[index];
                if (fold.elements.isEmpty() || fold.elements.first()->kind() == InkPaperElement::Kind::row)
                    continue;
                if (selection.isCaret() ? fold.range.contains(selection.start)
                                        : selection.start < fold.range.end() && fold.range.location < selection.end)
                    expanded[index] = true;
            }
        }
    }
}

QTextCharFormat MarkdownPaperStyler::markerFormat(
    const MarkdownPaperMarkup::Marker &marker, bool revealed, InkTextView &view) const
{
    (void)view;
    if (!(m_markerLooksBase == m_baseFormat))
        m_markerLooks.clear();
    // Held as the very base format, so that the next comparison is one of identity.
    m_markerLooksBase = m_baseFormat;
    const int key = revealed ? -1 : marker.replacement ? int(*marker.replacement) : 0;
    const auto known = std::find_if(
        m_markerLooks.cbegin(), m_markerLooks.cend(), [&](const auto &look) { return look.first == key; });
    if (known != m_markerLooks.cend())
        return known->second;
    QTextCharFormat format = m_baseFormat;
    if (revealed) {
        format.setForeground(withAlpha(inkOf(m_baseFormat), revealedAlpha));
    } else if (!marker.replacement) {
        format.setProperty(InkAttribute::hiddenGlyph, true);
    } else {
        format.setProperty(InkAttribute::replacementGlyph, int(*marker.replacement));
        if (m_baseFormat.hasProperty(QTextFormat::FontFamilies)) {
            // A symbol face draws the bullets, bars and ballot boxes the paper's type may lack.
            QFont symbols = m_baseFormat.font();
            symbols.setFamilies({QStringLiteral("DejaVu Sans"), symbols.family()});
            symbols.setWeight(QFont::Normal);
            symbols.setItalic(false);
            format.setFont(symbols);
        }
    }
    m_markerLooks.emplace_back(key, format);
    return format;
}

InkBlockStyle MarkdownPaperStyler::finalStyle(int block, InkTextView &view) const
{
    InkBlockStyle style = m_baseStyles.value(block);
    const int start = m_blockStarts[block];
    const int end = block + 1 < m_blockStarts.size() ? m_blockStarts[block + 1] - 1 : int(m_source->size());
    const auto clampToBlock = [&](TextRange range) {
        return std::pair<int, int> {
            std::max(int(range.location), start) - start, std::min(int(range.end()), end) - start};
    };
    for (const int index : m_blockMarkers.value(block)) {
        const Markup::Marker &marker = m_markup.markers[index];
        const bool shown = std::binary_search(m_revealed.begin(), m_revealed.end(), index);
        const QTextCharFormat format = markerFormat(marker, shown, view);
        const auto [from, to] = clampToBlock(marker.range);
        overlay(style.formats, from, to, [&](const QTextCharFormat *) { return format; });
    }
    const QString &text = *m_source;
    for (const int index : m_blockFolds.value(block)) {
        if (m_expanded.value(index))
            continue;
        for (const QSharedPointer<MarkdownPaperElement> &element : m_folds[index].elements) {
            const TextRange range = element->sourceRange();
            if (range.end() <= start || range.location >= end || range.isEmpty())
                continue;
            const qsizetype first = clusterEnd(text, range.location);
            if (range.end() < first)
                continue;
            QTextCharFormat plain = m_baseFormat;
            QTextCharFormat hidden = plain;
            hidden.setProperty(InkAttribute::hiddenGlyph, true);
            const auto [from, to] = clampToBlock(range);
            int at = from;
            while (at < to) {
                int next = at;
                while (next < to && text[start + next] != QChar::LineSeparator)
                    ++next;
                overlay(style.formats, at, next, [&](const QTextCharFormat *) { return hidden; });
                at = next + 1;
            }
            if (range.location >= start) {
                QTextCharFormat shown = plain;
                shown.setProperty(InkAttribute::paperElement,
                    QVariant::fromValue(InkPaperElementPointer(element.staticCast<InkPaperElement>())));
                overlay(style.formats, int(range.location) - start, int(first) - start,
                    [&](const QTextCharFormat *) { return shown; });
            }
        }
    }
    for (const int index : m_blockCheckboxes.value(block)) {
        const Markup::TaskCheckbox &box = m_markup.checkboxes[index];
        if (box.range.end() > text.size())
            continue;
        const MarkdownTaskCheckboxTag tag {
            int(box.toggleRange.location), int(box.toggleRange.length), box.checked};
        const QVariant value = QVariant::fromValue(tag);
        const auto [from, to] = clampToBlock(box.range);
        overlay(style.formats, from, to, [&](const QTextCharFormat *existing) {
            QTextCharFormat format = existing ? *existing : QTextCharFormat();
            format.setProperty(InkAttribute::taskCheckbox, value);
            return format;
        });
    }
    return style;
}

quint64 MarkdownPaperStyler::recipe(int block) const
{
    quint64 digest = m_baseDigests.value(block);
    const auto mix
        = [&digest](quint64 value) { digest = (digest ^ value) * 0x100000001b3ULL + 0x9e3779b97f4a7c15ULL; };
    const int start = m_blockStarts[block];
    for (const int index : m_blockMarkers.value(block)) {
        const Markup::Marker &marker = m_markup.markers[index];
        mix(quint64(marker.range.location - start) << 32 | quint64(marker.range.length));
        const bool shown = std::binary_search(m_revealed.begin(), m_revealed.end(), index);
        mix(shown ? 1 : marker.replacement ? 2 + quint64(*marker.replacement) : 0x20000);
    }
    for (const int index : m_blockFolds.value(block)) {
        mix(m_expanded.value(index) ? 3 : 4);
        for (const QSharedPointer<MarkdownPaperElement> &element : m_folds[index].elements) {
            mix(quintptr(element.data()));
            mix(quint64(element->sourceLocation() - start) << 32 | quint64(element->sourceLength()));
        }
    }
    for (const int index : m_blockCheckboxes.value(block)) {
        const Markup::TaskCheckbox &box = m_markup.checkboxes[index];
        mix(quint64(box.range.location - start) << 32 | quint64(box.range.length));
        mix(quint64(box.toggleRange.location) << 32 | quint64(box.toggleRange.length) << 1
            | (box.checked ? 1 : 0));
    }
    return digest;
}

void MarkdownPaperStyler::applyBlocks(InkTextView &view, const QList<int> &blocks)
{
    QElapsedTimer clock;
    clock.start();
    InkLayoutManager *layout = view.inkLayout();
    QTextDocument *document = view.document();
    for (const int number : blocks) {
        const QTextBlock block = document->findBlockByNumber(number);
        if (!block.isValid() || number >= m_blockStarts.size())
            continue;
        const InkBlockStyle style = finalStyle(number, view);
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

void MarkdownPaperStyler::applyAll(InkTextView &view, bool plain, int oldBlockCount)
{
    QElapsedTimer clock;
    clock.start();
    InkLayoutManager *layout = view.inkLayout();
    const QList<quint64> previous = plain ? QList<quint64> {} : m_appliedDigests;
    const int shift = int(m_blockStarts.size()) - oldBlockCount;
    QList<quint64> digests;
    if (!plain)
        digests.reserve(m_blockStarts.size());
    int number = 0;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next(), ++number) {
        if (plain || number >= m_blockStarts.size()) {
            if (!layout->blockStyle(block).isEmpty())
                layout->setBlockStyle(block, {});
            continue;
        }
        const quint64 digest = recipe(number);
        digests.append(digest);
        // Blocks the edits did not touch keep what was written, unless what they are made of
        // changed (a marker revealed, an element moved).
        if (!previous.isEmpty() && (number < m_dirtyFirst || number > m_dirtyLast)) {
            const int old = number < m_dirtyFirst ? number : number - shift;
            if (old >= 0 && old < previous.size() && previous[old] == digest)
                continue;
        }
        const InkBlockStyle style = finalStyle(number, view);
        ++m_timing.blocksCompared;
        if (layout->blockStyle(block) == style)
            continue;
        layout->setBlockStyle(block, style);
        ++m_timing.blocksWritten;
    }
    m_appliedDigests = digests;
    m_timing.apply += clock.nsecsElapsed();
}
