#pragma once

#include "InkPaperElement.h"
#include "TextRange.h"

#include <QImage>

#include <memory>
#include <variant>

class MarkdownPaperTable;

/// A piece of Markdown drawn on the paper instead of its source: a picture, one row of a table
/// or a table's delimiter row (drawn as nothing, present so that its line is accounted for). The
/// styler attaches it to the first character of the source it stands for.
class MarkdownPaperElement : public InkPaperElement {
public:
    struct Image {
        QImage image;
    };
    struct Row {
        std::shared_ptr<MarkdownPaperTable> table;
        qsizetype row = 0;
    };
    struct Separator {
        std::shared_ptr<MarkdownPaperTable> table;
    };
    using Content = std::variant<Image, Row, Separator>;

    /// Pictures are never enlarged and never taller than this.
    static constexpr qreal maximumImageHeight = 440;

    MarkdownPaperElement(Content content, TextRange sourceRange);

    const Content &content() const { return m_content; }
    TextRange sourceRange() const { return {sourceLocation(), sourceLength()}; }
    /// The element now stands for the same source at another place.
    void moveTo(TextRange sourceRange) { setSourceRange(int(sourceRange.location), int(sourceRange.length)); }
    /// A row or the delimiter row now drawn by `table`, a rebuild of its own that draws it as
    /// before, standing at `sourceRange`.
    void retarget(std::shared_ptr<MarkdownPaperTable> table, TextRange sourceRange);
    /// The table a row or the delimiter row belongs to; none for a picture.
    std::shared_ptr<MarkdownPaperTable> table() const;

    QSizeF size(qreal availableWidth) const override;
    void draw(QPainter *painter, const QRectF &frame) const override;
    void prepare(qreal availableWidth) const override;

private:
    Content m_content;
};
