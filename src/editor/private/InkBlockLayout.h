#pragma once

#include "InkBlockRuns.h"

#include <QFont>
#include <QList>
#include <QQueue>
#include <QRectF>
#include <QTextBlock>
#include <QTextLayout>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class InkBlockHeights;
class InkFormatPool;
class InkLayoutFormats;
class InkLineRevisions;
class QAbstractTextDocumentLayout;
class QTextDocument;

/// Lays the blocks of the ink layout's document out and knows where they are. A block's styling
/// becomes the formats its `QTextLayout` is given; laying it out places its lines with the
/// paper's indents, line and paragraph spacing, and makes room for its paper elements (a table
/// row or separator line is as tall as its element, a picture taller than the text pushes the
/// baseline down). Every block's height is kept by number, exact once laid out and estimated
/// before, so that finding the block at a height lays out only what it passes over.
class InkBlockLayout {
public:
    /// The container width before the view has told the document its page width.
    static constexpr qreal unsetContainerWidth = 640;

    /// Lays out the blocks of `owner`'s document, on its paint device.
    explicit InkBlockLayout(const QAbstractTextDocumentLayout *owner);
    ~InkBlockLayout();

    /// Called when a block laid out exactly came out at another height than it had.
    void setHeightChanged(std::function<void()> changed) { m_heightChanged = std::move(changed); }
    /// Called to hand a block its owed formats before it is laid out (see `oweFormats()`).
    void setPayFormats(std::function<void(const QTextBlock &)> pay) { m_payFormats = std::move(pay); }

    void setInsets(qreal horizontal, qreal top);
    qreal horizontalInset() const { return m_horizontalInset; }
    qreal topInset() const { return m_topInset; }
    void setLineSpacing(qreal spacing) { m_lineSpacing = spacing; }
    qreal lineSpacing() const { return m_lineSpacing; }
    /// The width lines wrap at: the page width less both margins.
    qreal containerWidth() const;
    /// Height of one line of the document's default font, without the line spacing.
    qreal defaultLineHeight() const;
    /// The same with the line spacing, in whole pixels.
    qreal defaultBandHeight() const;

    /// The document laid out.
    QTextDocument *document() const;

    InkBlockHeights &heights() { return *m_heights; }
    const InkBlockHeights &heights() const { return *m_heights; }
    InkLineRevisions &revisions() { return *m_revisions; }
    /// Where the styling of every block shares its equal formats.
    InkFormatPool &formats() { return *m_formatPool; }
    /// How many block layouts have run.
    quint64 layoutCount() const { return m_layoutCount; }

    /// Hands the block's formats to its layout. `edit` is what changed in the block's text since
    /// it was last laid out (an edit of nothing for a restyle); none when that is not known.
    void applyFormats(const QTextBlock &block, std::optional<std::array<int, 3>> edit = std::nullopt);
    /// Whether the document's own formats of the block carry glyph keys (hidden or replaced
    /// characters, paper elements), which its layout must be given.
    static bool hasGlyphKeys(const QTextBlock &block);
    /// Whether any format the document holds carries glyph keys: when none does, no block's
    /// own formats need looking at.
    bool documentHasGlyphKeys() const;
    /// Keeps a block's runs for drawing, for as long as it is among the blocks kept last.
    void keepRuns(const QTextBlock &block, InkBlockData &data, QList<InkRun> runs);
    /// Leaves a restyled block without lines its formats owed rather than handing them to its
    /// layout: a long document's blocks styled far from view would each keep a copy there, and
    /// most are only ever measured (in a layout apart). False when the block cannot wait. Only a
    /// pass of the document's changes may hand a layout formats (anywhere else Qt folds the call
    /// into the next edit), so a block is paid through the function set by `setPayFormats()` as
    /// it is laid out.
    bool oweFormats(const QTextBlock &block);
    /// Lays the block out and settles its height, which it answers.
    qreal layoutBlock(const QTextBlock &block);
    /// Settles the height of a block far from view, leaving it without lines. One that has none
    /// yet is laid out in a layout made for the purpose, so that its own gets none (lines a layout
    /// once had keep their memory when let go, which across a long document adds up, and a plain
    /// block gets no layout at all); one whose own layout could come out otherwise is laid out
    /// and let go.
    qreal settleApart(const QTextBlock &block);
    /// Lets go of a laid-out block's shaped text and lines, most of the memory it takes, keeping
    /// its height and formats: it is laid out again once anything asks where its lines are.
    void release(const QTextBlock &block);
    /// Lays the block out when its height is only estimated, or its lines were let go.
    void ensureExact(const QTextBlock &block);
    double estimatedHeight(const QTextBlock &block) const;

    /// The block at document y, laid out.
    QTextBlock blockAtY(qreal y);
    /// The block's rectangle in document coordinates, laid out.
    QRectF rectOf(const QTextBlock &block);
    /// The line of a laid-out block at block y: each line owns the band down to its text bottom
    /// plus the line spacing.
    QTextLine lineAtY(const QTextLayout *layout, qreal y) const;

private:
    /// Places the block's lines in `layout`; answers the block's height.
    qreal placeLines(QTextLayout &layout, const QTextBlock &block, bool &hasElements) const;
    /// The block's styling in layout positions with the letter spacing of its glyph keys, shared
    /// through the pool.
    QList<QTextLayout::FormatRange> ownFormats(
        const QTextBlock &block, const InkBlockData *data, const QList<QTextLayout::FormatRange> &spacing);
    /// Forgets what only a block's lines need, for a block left without them.
    static void letGoOfLines(InkBlockData &data);
    void settleHeight(const QTextBlock &block, qreal height);

    const QAbstractTextDocumentLayout *m_owner;
    std::unique_ptr<InkBlockHeights> m_heights;
    std::unique_ptr<InkLineRevisions> m_revisions;
    std::unique_ptr<InkLayoutFormats> m_layoutFormats;
    std::unique_ptr<InkFormatPool> m_formatPool;
    std::function<void()> m_heightChanged;
    std::function<void(const QTextBlock &)> m_payFormats;
    qreal m_horizontalInset = 0;
    qreal m_topInset = 0;
    qreal m_lineSpacing = 0;
    quint64 m_layoutCount = 0;
    mutable QFont m_lineHeightFont;
    mutable qreal m_lineHeight = -1;
    QQueue<QTextBlock> m_blocksWithRuns;
};
