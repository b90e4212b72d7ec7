#pragma once

#include "InkAttribute.h"
#include "InkLayoutManager.h"
#include "InkPaperElement.h"
#include "InkTextView.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

namespace EditorTest {

/// A monospaced face present on every build machine, at a pixel size, so that advances are known.
inline QFont paperFont(int pixelSize = 20)
{
    // A monospaced face scripts/setup installs.
    QFont font(QStringLiteral("Nimbus Mono PS"));
    font.setPixelSize(pixelSize);
    return font;
}

/// A shown text view of a fixed size with the paper font.
inline std::unique_ptr<InkTextView> makeView(const QString &text = {}, QSize size = {800, 600})
{
    auto view = std::make_unique<InkTextView>();
    view->setUsesMarkdownSource(true);
    view->setFont(paperFont());
    view->resize(size);
    view->show();
    view->setPlainText(text);
    return view;
}

inline QTextLayout::FormatRange range(int start, int length, int key, const QVariant &value = true)
{
    QTextLayout::FormatRange format;
    format.start = start;
    format.length = length;
    format.format.setProperty(key, value);
    return format;
}

/// A paper element of a fixed size that records where it was drawn.
class FixedElement : public InkPaperElement {
public:
    FixedElement(Kind kind, QSizeF size, int location = 0, int length = 1)
        : InkPaperElement(kind, location, length)
        , m_size(size)
    {
    }
    QSizeF size(qreal availableWidth) const override
    {
        return QSizeF(std::min(m_size.width(), availableWidth), m_size.height());
    }
    void draw(QPainter *painter, const QRectF &frame) const override
    {
        painter->fillRect(frame, Qt::red);
        drawnFrames.append(frame);
    }
    void prepare(qreal availableWidth) const override
    {
        (void)availableWidth;
        ++prepared;
    }
    mutable QList<QRectF> drawnFrames;
    mutable int prepared = 0;

private:
    QSizeF m_size;
};

inline QTextLayout::FormatRange elementRange(int start, const InkPaperElementPointer &element)
{
    return range(start, 1, InkAttribute::paperElement, QVariant::fromValue(element));
}

inline void setStyle(InkTextView &view, int blockNumber, const QList<QTextLayout::FormatRange> &formats)
{
    InkBlockStyle style;
    style.formats = formats;
    view.inkLayout()->setBlockStyle(view.document()->findBlockByNumber(blockNumber), style);
}

} // namespace EditorTest
