#pragma once

#include <QMetaType>
#include <QRectF>
#include <QSharedPointer>
#include <QSizeF>

class QPainter;

/// Something drawn on the paper in place of Markdown source: a picture, one row of a table, or a
/// table's delimiter row. The Markdown paper styler makes them and attaches each to the first
/// character of the source it stands for (`InkAttribute::paperElement`); the ink layout sizes
/// that character as the element asks and lets the element draw itself.
class InkPaperElement {
public:
    enum class Kind { image, row, separator };

    InkPaperElement(Kind kind, int sourceLocation, int sourceLength)
        : m_kind(kind)
        , m_sourceLocation(sourceLocation)
        , m_sourceLength(sourceLength)
    {
    }
    virtual ~InkPaperElement() = default;

    Kind kind() const { return m_kind; }
    /// The source characters the element stands for, in UTF-16 units of the document text.
    int sourceLocation() const { return m_sourceLocation; }
    int sourceLength() const { return m_sourceLength; }

    /// The drawn size for an available width (callers pass at least 1).
    virtual QSizeF size(qreal availableWidth) const = 0;
    /// Draws the element into `frame` (document coordinates, already offset).
    virtual void draw(QPainter *painter, const QRectF &frame) const = 0;
    /// Readies what drawing at an available width needs, between paints, so that the paint that
    /// first shows the element costs no more than the next.
    virtual void prepare(qreal availableWidth) const { (void)availableWidth; }

protected:
    /// The same element now stands for source elsewhere (text before it was edited). Its maker
    /// moves it rather than making a new one, so that the styling around it stays equal and the
    /// layout need not take it again.
    void setSourceRange(int location, int length)
    {
        m_sourceLocation = location;
        m_sourceLength = length;
    }

private:
    Kind m_kind;
    int m_sourceLocation;
    int m_sourceLength;
};

using InkPaperElementPointer = QSharedPointer<InkPaperElement>;
Q_DECLARE_METATYPE(InkPaperElementPointer)

/// A paper element under a point, with the frame it is drawn in (document coordinates, projected
/// onto the rolled paper when the roll is on).
struct PaperHit {
    InkPaperElementPointer element;
    QRectF frame;

    friend bool operator==(const PaperHit &, const PaperHit &) = default;
};
