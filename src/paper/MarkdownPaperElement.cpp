/*
 * Draws pictures, table rows and table delimiter rows on the paper from one variant. The kind
 * handed to InkPaperElement follows the variant's alternative; size, draw and prepare dispatch on
 * it. Pictures scale down to fit, rows defer to their shared MarkdownPaperTable, and a delimiter
 * row takes height 1 and draws nothing. retarget hands a row or delimiter row to another table and
 * moves its source range.
 */
#include "MarkdownPaperElement.h"

#include "MarkdownPaperTable.h"

#include <QPainter>

#include <algorithm>

namespace {

InkPaperElement::Kind kindOf(const MarkdownPaperElement::Content &content)
{
    if (std::holds_alternative<MarkdownPaperElement::Image>(content))
        return InkPaperElement::Kind::image;
    if (std::holds_alternative<MarkdownPaperElement::Row>(content))
        return InkPaperElement::Kind::row;
    // A Separator is the only alternative left here.
    return InkPaperElement::Kind::separator;
}

} // namespace

MarkdownPaperElement::MarkdownPaperElement(Content content, TextRange sourceRange)
    : InkPaperElement(kindOf(content), int(sourceRange.location), int(sourceRange.length))
    , m_content(std::move(content))
{
}

void MarkdownPaperElement::retarget(std::shared_ptr<MarkdownPaperTable> table, TextRange sourceRange)
{
    // For a picture only the source range moves.
    if (auto *row = std::get_if<Row>(&m_content))
        row->table = std::move(table);
    else if (auto *separator = std::get_if<Separator>(&m_content))
        separator->table = std::move(table);
    moveTo(sourceRange);
}

std::shared_ptr<MarkdownPaperTable> MarkdownPaperElement::table() const
{
    if (const auto *row = std::get_if<Row>(&m_content))
        return row->table;
    if (const auto *separator = std::get_if<Separator>(&m_content))
        return separator->table;
    return nullptr;
}

QSizeF MarkdownPaperElement::size(qreal availableWidth) const
{
    // The width is at least 1, so a zero or negative width still gives a finite scale.
    const qreal width = std::max(availableWidth, 1.0);
    if (const auto *image = std::get_if<Image>(&m_content)) {
        const qreal iw = image->image.width();
        const qreal ih = image->image.height();
        if (iw <= 0 || ih <= 0)
            return {0, 0};
        // Example: a 2000 by 1000 picture at width 800 scales by 0.4 to 800 by 400; a 400 by 2000
        // one scales by 0.22 to 88 by 440.
        const qreal scale = std::min({width / iw, maximumImageHeight / ih, 1.0});
        return {iw * scale, ih * scale};
    }
    if (const auto *row = std::get_if<Row>(&m_content))
        return row->table ? row->table->size(row->row, width) : QSizeF(0, 0);
    // The delimiter row takes no width and a height of 1.
    return {0, 1};
}

void MarkdownPaperElement::draw(QPainter *painter, const QRectF &frame) const
{
    if (!painter)
        return;
    if (const auto *image = std::get_if<Image>(&m_content)) {
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(frame, image->image);
        painter->restore();
    } else if (const auto *row = std::get_if<Row>(&m_content)) {
        if (row->table)
            row->table->draw(*painter, row->row, frame);
    }
}

void MarkdownPaperElement::prepare(qreal availableWidth) const
{
    // A row's cells are laid out for drawing; a picture is decoded already.
    if (const auto *row = std::get_if<Row>(&m_content)) {
        if (row->table)
            row->table->prepare(row->row, std::max(availableWidth, 1.0));
    }
}
