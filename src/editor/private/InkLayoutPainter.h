#pragma once

#include "InkLinePainter.h"
#include "InkRollGeometry.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QRectF>
#include <QRegion>

#include <memory>
#include <optional>

class InkBlockLayout;
class InkHitTester;
class InkLinePictures;

/// Paints the ink layout: walks the blocks and lines a paint reaches and draws each line over
/// its selections, from its picture when it has one (`InkLinePictures`) and letter by letter
/// otherwise, then the caret. A paint region spares the lines it misses, and of a line it only
/// grazes (the caret's old place) draws only the letters whose ink can reach it. On the rolled
/// paper every line is drawn through a transform of its own and nothing comes from a picture.
class InkLayoutPainter {
public:
    /// What one paint draws, besides the paint context.
    struct Frame {
        QRectF clip; // the part of the document to draw
        QRectF visible; // the part on screen
        std::optional<InkRollGeometry> roll;
        const QRegion *region = nullptr; // what the view paints; none: all of `clip`
        InkLinePainter::Ink ink;
        QColor caretColor; // invalid: the palette's text colour
        qreal caretWidth = 1;
    };

    InkLayoutPainter(InkBlockLayout &blocks, InkLinePictures &pictures, const InkHitTester &hits);
    ~InkLayoutPainter();

    void draw(
        QPainter *painter, const QAbstractTextDocumentLayout::PaintContext &context, const Frame &frame);
    /// Whether a paint is under way.
    bool drawing() const { return m_drawing; }

private:
    void drawBlock(QPainter *painter, InkLinePainter &linePainter, const QTextBlock &block,
        const QAbstractTextDocumentLayout::PaintContext &context, const Frame &frame, bool pictured);
    /// The wavy underlines of the misspelt words on a line.
    static void drawMisspellings(QPainter *painter, const InkBlockData &data, const QTextLayout *layout,
        const QTextLine &line, const QPointF &origin);
    void drawCaret(QPainter *painter, const QAbstractTextDocumentLayout::PaintContext &context,
        const Frame &frame) const;

    InkBlockLayout &m_blocks;
    InkLinePictures &m_pictures;
    const InkHitTester &m_hits;
    // Draws what is not drawn from a picture; kept from paint to paint with the room its glyph
    // batches grew.
    std::unique_ptr<InkLinePainter> m_renderer;
    bool m_drawing = false;
};
