#pragma once

#include "InkBlockStyle.h"
#include "InkPaperElement.h"
#include "InkRollGeometry.h"
#include "TextRange.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFont>
#include <QRegion>
#include <QTextBlock>
#include <QTextOption>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

class InkBlockLayout;
class InkHitTester;
class InkLayoutPainter;
class InkLinePictures;

/// The editor's document layout: gives typed text its typewriter character and carries the
/// Markdown paper's media. It lays out every block with the block's own `QTextLayout` (so the text
/// control's caret, selection and input-method maths keep working), adds the paper's line
/// spacing, paragraph spacing and indents, hides or replaces styled syntax characters inside
/// that layout, sizes and draws paper elements, and draws the glyphs itself with a per-letter ink
/// impression, then the selection and the caret.
///
/// Layout is incremental: an edit lays out only the blocks it touched; blocks nobody has looked at
/// yet keep an estimated height and are laid out in short slices in the background.
///
/// This class answers the text control and the view and follows the document's changes; the work
/// is done in `private/`: `InkBlockLayout` lays blocks out (with `InkLineRevisions` deciding which
/// lines stay as they were), `InkLayoutPainter` paints, `InkLinePictures` keeps and makes the
/// pictures lines are drawn from, and `InkHitTester` maps points to positions and back.
class InkLayoutManager : public QAbstractTextDocumentLayout {
    Q_OBJECT

public:
    explicit InkLayoutManager(QTextDocument *document);
    ~InkLayoutManager() override;

    /// When false, glyphs are drawn plainly, without impressions.
    bool wornInk() const { return m_wornInk; }
    void setWornInk(bool worn);
    /// The ink buildup of every impression (0 to 1).
    double inkBuildup() const { return m_inkBuildup; }
    void setInkBuildup(double buildup);
    /// The paper curls away over a platen near the top of the view: lines there are drawn
    /// squashed and narrowed, and points and rectangles map between that picture and the flat
    /// layout.
    bool paperRollEnabled() const { return m_paperRollEnabled; }
    void setPaperRollEnabled(bool enabled);
    /// Input-method text is being composed: the composed letters are drawn plainly.
    bool composing() const { return m_composing; }
    void setComposing(bool composing);

    /// The text container inset: left and right margin, and the space above the first line.
    void setTextInsets(qreal horizontal, qreal top);
    qreal horizontalInset() const;
    qreal topInset() const;
    /// The width lines wrap at: the page width less both margins (640 before the page has a width).
    qreal containerWidth() const;
    /// Space added below every line (the paper's line spacing).
    void setLineSpacing(qreal spacing);
    qreal lineSpacing() const;
    /// Height of one line of the document's default font, without the line spacing.
    qreal defaultLineHeight() const;
    void setCaretColor(const QColor &color);

    /// The part of the document on screen, in document coordinates. Drawing and the end-of-text
    /// bound need it.
    void setVisibleRect(const QRectF &rect);
    QRectF visibleRect() const { return m_visibleRect; }
    /// The lowest y in the visible area that the bottom of the last line may reach: the document
    /// is made exactly tall enough that scrolling stops when the end of the text sits there. None
    /// lets the document end at its text.
    void setWritingLimit(std::optional<qreal> limit);

    /// The paper styling of a block, and setting it (which lays the block out again when it
    /// changed). Styling lives outside the document: it is neither undone nor saved.
    InkBlockStyle blockStyle(const QTextBlock &block) const;
    void setBlockStyle(const QTextBlock &block, const InkBlockStyle &style);
    /// Lays a block out as it would look in `style`, makes pictures of its lines in and near view,
    /// and lays it out again as it is, without a paint or a change of size. Setting that style
    /// later draws those lines from the pictures: the styler foresees what the next caret move
    /// reveals. False when nothing was made (paper elements, composing, rolled paper, a block out
    /// of view or too long to lay out twice between keys).
    bool foresee(const QTextBlock &block, const InkBlockStyle &style);

    /// The words of a block underlined as misspelt, as ranges within the block's text. They are
    /// drawn over the text and kept beside the block's styling, so they touch neither undo nor the
    /// line pictures; a change repaints only the lines whose underlines differ. An edit of the
    /// block drops the ranges it touches (the word being typed), keeps a word's range when only
    /// space or punctuation is typed against it, and moves those after it.
    QList<TextRange> misspellings(const QTextBlock &block) const;
    void setMisspellings(const QTextBlock &block, const QList<TextRange> &ranges);

    /// The caret rectangle at a document position, in document coordinates (flat paper).
    QRectF caretRect(int position) const;
    /// The caret rectangle `offset` code units into the text an input method composes in
    /// `block`, in document coordinates (flat paper); empty when the block composes nothing.
    QRectF compositionCaretRect(const QTextBlock &block, int offset) const;
    /// The band of the line holding a document position (line spacing included).
    QRectF lineRect(int position) const;
    /// Bottom of the last line of the text, in document coordinates.
    qreal textBottom() const;
    /// Lays out every block that is still estimated.
    void ensureLaidOut();
    /// Whether a block lies so far from what is in view (by the heights known now, estimated or
    /// not) that its lines will not be needed soon.
    bool farFromView(int blockNumber) const;
    /// The first and last block not far from view, by the same measure.
    std::pair<int, int> blocksNearView() const;
    /// How many block layouts have run since creation (incremental layout is measurable).
    quint64 blockLayoutCount() const;
    /// Whether unchanged lines are repainted from pictures kept of them (on by default); off, every
    /// paint draws every letter again.
    bool linePicturesEnabled() const;
    void setLinePicturesEnabled(bool enabled);
    /// How many line pictures are kept now.
    qsizetype linePictureCount() const;
    /// The region the view is about to paint, in document coordinates, or none. Lines it misses
    /// are not drawn at all, and a line it only grazes (the caret's old place) has only the
    /// letters near it drawn, so a small repaint costs little however tall its bounding box.
    void setPaintRegion(std::optional<QRegion> region) { m_paintRegion = std::move(region); }

    /// The character format at a document position as drawn: the document's own format with the
    /// paper styling over it.
    QTextCharFormat formatAt(int position) const;

    /// The geometry of the rolled paper; none with the roll off or nothing visible.
    using RollGeometry = InkRollGeometry;
    std::optional<RollGeometry> rollGeometry() const;
    /// Where a rectangle of the flat layout is drawn on the rolled paper (document coordinates).
    /// `containerLine` is the line band it belongs to, in container coordinates; by default the
    /// line under its centre. Unchanged with the roll off.
    QRectF projectedRect(const QRectF &rect, std::optional<QRectF> containerLine = std::nullopt) const;
    /// The flat layout point under a point seen on the rolled paper. Unchanged with the roll off.
    QPointF unprojectedPoint(const QPointF &point) const;

    /// The paper element drawn under a point (document coordinates), separators excepted.
    std::optional<PaperHit> paperElement(const QPointF &point) const;
    /// The paper element carried by the character at a document position, with its frame: what
    /// the table cell editor asks for the row it edits.
    std::optional<PaperHit> paperElementAt(int position) const;

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

Q_SIGNALS:
    /// Background layout changed the height of blocks above the visible area: the view keeps its
    /// reading position by scrolling by `dy`.
    void contentShifted(qreal dy);
    /// A block changed height: everything drawn at or below document y `from` moved down by
    /// `dy` unchanged. A view that moves what it shows there instead of drawing it again connects
    /// to this; without one, the layout asks for all of it to be drawn again.
    void contentMoved(qreal from, qreal dy);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void relayoutAll();
    void restyleBlock(const QTextBlock &block);
    void followMisspellings(const QTextBlock &first, int changed, int from, int removed, int added);
    /// The width of the caret the text control asks for.
    qreal caretWidth() const;
    void layoutInBackground();
    /// Lays a block out to settle its height, letting its lines go again when it is far from view.
    void layoutToSettle(const QTextBlock &block);
    void scheduleSizeCheck() const;
    void checkSize();
    void emitUpdateFrom(qreal y);

    // In the order they depend on each other.
    std::unique_ptr<InkBlockLayout> m_blocks;
    std::unique_ptr<InkLinePictures> m_pictures;
    std::unique_ptr<InkHitTester> m_hits;
    std::unique_ptr<InkLayoutPainter> m_painter;
    bool m_wornInk = true;
    double m_inkBuildup = 0.55;
    bool m_composing = false;
    bool m_paperRollEnabled = false;
    QColor m_caretColor;
    QRectF m_visibleRect;
    std::optional<QRegion> m_paintRegion;
    std::optional<qreal> m_writingLimit;

    // What the current layout was made for; a change lays everything out again.
    qreal m_layoutWidth = -1;
    QFont m_layoutFont;
    QTextOption m_layoutOption;
    bool m_restyling = false;
    // Laying a block out in a foreseen style: nothing is painted, moved or resized for it.
    bool m_foreseeing = false;
    bool m_inDocumentChanged = false;
    bool m_payingFormats = false; // a block laid out is handed the formats it owes
    std::array<int, 3> m_announcedChange {-1, -1, -1};

    mutable bool m_sizeCheckQueued = false;
    QSizeF m_lastSize;
    QTimer m_backgroundLayout;
    int m_backgroundNext = 0;
};
