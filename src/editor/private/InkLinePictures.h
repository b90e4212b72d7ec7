#pragma once

#include "InkBlockRuns.h"
#include "InkLineCache.h"
#include "InkLinePainter.h"

#include <QHash>
#include <QPainter>
#include <QRectF>
#include <QTextBlock>
#include <QTextLine>
#include <QTimer>

#include <functional>
#include <memory>

class InkBlockLayout;
class QElapsedTimer;

/// Which laid-out line may be drawn from which picture, and making those pictures. A line is
/// drawn from the picture kept under its revision (`InkLineRevisions`) and the fraction of a
/// pixel it lies at; a picture takes in the span of the line's letters (`InkLineShape`) with
/// their ink margins. Pictures are made on a line's second unchanged paint, or between paints,
/// once the paper has been still a moment, for the lines in view and a few beyond (in short
/// slices, so that a key pressed meanwhile waits little). Pictures are kept for the ink and the
/// device of the last paint that could use them; another ink or device forgets them all. A line
/// laid out anew that reads as a pictured one (the same text, runs and shape at the same fraction
/// of a pixel: a paragraph pasted back where it was cut, or moved) is drawn from that picture.
class InkLinePictures {
public:
    /// A block's runs, resolved only when a line is drawn anew: resolving them costs more than
    /// drawing a line's picture.
    using Runs = std::function<const QList<InkRun> &()>;

    explicit InkLinePictures(InkBlockLayout &blocks);
    ~InkLinePictures();

    bool enabled() const { return m_enabled; }
    /// Off, every paint draws every letter again and no picture is kept.
    void setEnabled(bool enabled);
    qsizetype count() const { return m_cache.count(); }
    /// Called when it is time to make pictures between paints (`prepare()`).
    void setPrepare(std::function<void()> prepare) { m_prepare = std::move(prepare); }

    /// Readies the pictures for a paint of the flat paper in `ink` through `painter`, with the
    /// caret at document position `cursor`, and has pictures made once the paper is still after
    /// it. False when this paint draws without pictures: they are off, or the painter is not a
    /// raster one at whole pixels.
    bool beginPaint(QPainter *painter, const InkLinePainter::Ink &ink, int cursor);
    /// Whether pictures can be made between paints: they are on and a paint told how to make them.
    bool canMake() const { return m_enabled && m_basis; }

    /// Draws line `lineIndex` of a block laid out at `origin` from its picture, making the
    /// picture when `mayMake` and the line is drawn unchanged for the second time; false when
    /// the line must be drawn directly. Only during a paint that `beginPaint()` readied.
    bool draw(QPainter *painter, const InkBlockData &data, const QTextLine &line, int lineIndex,
        const Runs &runs, QStringView text, const QPointF &origin, bool mayMake);
    /// Makes pictures of the block's lines within `band` (document coordinates) that have none,
    /// but for the line the caret was painted on when `skipCaretLine`; false when `clock`, if
    /// given, ran out a slice first.
    bool pictureLines(
        const QTextBlock &block, const QRectF &band, bool skipCaretLine, const QElapsedTimer *clock);
    /// Makes pictures of the lines about the `visible` part of the flat paper that have none, and
    /// readies the paper elements a view away, for one slice; asks for another when more is left.
    void prepare(const QRectF &visible);
    /// Where lines are pictured between paints: the `visible` part and a few lines past either edge.
    QRectF band(const QRectF &visible) const;

private:
    // How the painter a picture is for draws: a picture must come out as the letters drawn
    // there directly would.
    struct Device {
        QPainter::RenderHints hints;
        qreal pixelRatio = 1;
        // Fonts given in points (replacement glyphs, decorations) must resolve as on the device.
        int dpiX = 96;
        int dpiY = 96;

        friend bool operator==(const Device &, const Device &) = default;
    };
    struct Basis;
    // What a line's picture shows, wherever the line lies.
    struct Content {
        QString text; // the line's, with a character of context either side
        QList<InkRun> runs; // those over the line, from its start
        InkLineShape shape; // its start and top left out
        int fractionX = 0;
        int fractionY = 0;
    };
    // A pictured line: what it shows, its picture, and its top in its block.
    struct Pictured {
        Content content;
        InkLineCache::Key key;
        qreal top = 0;
    };

    static bool same(const Content &a, const Content &b);
    /// Tells lines apart by their text and shape without copying either, so that a line no
    /// pictured one reads as costs no more than that.
    static size_t contentHash(
        const InkLineCache::Key &key, const InkLineShape &shape, const QTextLine &line, QStringView text);
    static Content contentOf(const InkLineCache::Key &key, const InkLineShape &shape, const QTextLine &line,
        const QList<InkRun> &runs, QStringView text);
    /// The picture of a line that reads as `line` does, kept under `key` too; none when no line
    /// pictured reads so.
    const InkLineCache::Picture *sameAs(const InkLineCache::Key &key, const InkLineShape &shape,
        const QTextLine &line, const Runs &runs, QStringView text);
    const InkLineCache::Picture *make(const InkLineCache::Key &key, const InkLineShape &shape,
        const QTextLine &line, const Runs &runs, QStringView text);

    InkBlockLayout &m_blocks;
    InkLineCache m_cache;
    QHash<size_t, Pictured> m_byContent;
    quint64 m_contentBasis = 0;
    // What pictures are made with: the ink and device of the last paint that used them.
    std::unique_ptr<Basis> m_basis;
    quint64 m_bases = 0;
    bool m_enabled = true;
    int m_paintedCursor = -1;
    QTimer m_timer;
    std::function<void()> m_prepare;
};
