/*
 * Turns a scanned Markdown table into rows that can be measured and drawn. build() runs once and
 * makes each cell's text and formats, sharing formats per look, while measuring each column's
 * unwrapped width. prepareColumns() fits those widths to the width offered and clears the row
 * heights and cell layouts, which hold only for that width. size() and prepare() measure rows
 * against the fitted columns and are meant to come before draw(), which paints the background, the
 * rules and the kept cell layouts. source() applies a pending shift of the table's text ranges
 * only when it is read.
 */
#include "MarkdownPaperTable.h"

#include "private/PaperFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using Table = MarkdownPaperMarkup::Table;

// Left falls out of the switch to AlignLeading, which follows the text's direction, so a
// right-to-left cell starts at its own side.
Qt::Alignment cellAlignment(Table::Alignment alignment)
{
    switch (alignment) {
    case Table::Alignment::center:
        return Qt::AlignHCenter;
    case Table::Alignment::right:
        return Qt::AlignRight;
    case Table::Alignment::left:
        break;
    }
    return Qt::AlignLeading;
}

// Lays `cell` out in `width` (unbounded without wrapping) and gives the widest line and the
// height of all lines, leading included.
QSizeF layOut(const MarkdownPaperTable::Cell &cell, const QFont &font, std::optional<qreal> width)
{
    // Used only for measuring: its cache is off and the layout is thrown away; the layouts kept
    // for drawing are made by cellLayout().
    QTextLayout layout(cell.text, font);
    layout.setFormats(cell.formats);
    QTextOption option(cell.alignment);
    // With no width the text never wraps, and the line width of 1e9 leaves room for everything on
    // one line, so the natural width is what gets measured.
    option.setWrapMode(width ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    qreal widest = 0;
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width.value_or(1e9));
        widest = std::max(widest, line.naturalTextWidth());
        height += line.height();
    }
    layout.endLayout();
    return {widest, height};
}

} // namespace

// The shift in m_moved is added to the table's range, the separator, the separator's source and
// every row's two ranges, then set to zero, so a second call moves nothing twice.
const MarkdownPaperMarkup::Table &MarkdownPaperTable::source() const
{
    if (m_moved != 0) {
        const auto move = [this](TextRange &range) { range.location += m_moved; };
        move(m_source.range);
        move(m_source.separator);
        move(m_source.separatorSource.range);
        for (MarkdownPaperMarkup::Table::Row &row : m_source.rows) {
            move(row.range);
            move(row.source.range);
        }
        m_moved = 0;
    }
    return m_source;
}

MarkdownPaperTable::MarkdownPaperTable(MarkdownPaperMarkup::Table source, const QFont &paperFont,
    const QColor &ink, const FormatForEmphasis &formatFor, std::shared_ptr<Looks> looks)
    : m_source(std::move(source))
    , m_formatFor(formatFor)
    , m_looks(looks ? std::move(looks) : std::make_shared<Looks>())
    , m_ink(ink)
    , m_cellFont(paperFont)
{
    // Cells are set at 0.9 of the paper size; the smallest row fits 1.4 lines of it plus insets,
    // e.g. 12 pt paper gives 10.8 pt and ceil(15.12) = 16 plus twice verticalInset.
    const qreal size = 0.9 * pointSize(paperFont);
    m_cellFont.setPointSizeF(size);
    m_minimumRowHeight = std::ceil(size * 1.4) + 2 * verticalInset;
}

void MarkdownPaperTable::build() const
{
    // m_built is set before the work so the contents are made only once; later width changes refit
    // columns but never rebuild cells.
    if (m_built)
        return;
    m_built = true;
    const qreal size = m_cellFont.pointSizeF();
    QFont code = monospacedFont();
    code.setPointSizeF(size);

    const qsizetype columns = m_source.columnCount();
    // Every column starts at zero; cells beyond the column count take left alignment and add
    // nothing to any preferred width.
    m_preferredWidths = QList<qreal>(columns, 0);
    // A table's runs take a few looks over and over: each is made once and shared.
    Looks &looks = *m_looks;
    for (const Table::Row &row : m_source.rows) {
        QList<Cell> cells;
        for (qsizetype column = 0; column < row.cells.size(); ++column) {
            Cell cell;
            cell.alignment
                = cellAlignment(column < columns ? m_source.alignments[column] : Table::Alignment::left);
            for (const Table::Run &run : row.cells[column]) {
                TextEmphasis emphasis = run.emphasis;
                if (row.isHeader)
                    emphasis |= TextEmphasis::bold;
                // The key packs the emphasis bits above a link bit, e.g. raw emphasis 5 with a
                // link gives 11, so each mix of emphasis and link gets one format.
                const int look = int(emphasis.rawValue) << 1 | (run.link ? 1 : 0);
                auto known = looks.find(look);
                if (known == looks.end()) {
                    QTextCharFormat format = m_formatFor ? m_formatFor(emphasis) : QTextCharFormat();
                    // Code takes the monospaced face; everything else keeps the editor's face for
                    // the emphasis, with what it leaves unset taken from the paper font.
                    QFont font = code;
                    // A code run keeps only boldness from the emphasis; the size is forced
                    // afterwards for both branches, so no format changes the cell size.
                    if (emphasis.contains(TextEmphasis::code))
                        font.setBold(emphasis.contains(TextEmphasis::bold));
                    else
                        font = format.font().resolve(m_cellFont);
                    font.setPointSizeF(size);
                    format.setFont(font, QTextCharFormat::FontPropertiesAll);
                    if (run.link)
                        format.setFontUnderline(true);
                    known = looks.insert(look, format);
                }
                const QTextCharFormat &format = *known;
                QString text = run.text;
                // Newlines become line separators so the cell stays one paragraph that QTextLayout
                // still breaks at those points.
                text.replace(u'\n', QChar::LineSeparator);
                cell.formats.append({int(cell.text.size()), int(text.size()), format});
                cell.text += text;
            }
            if (column < columns) {
                // The unwrapped width plus insets, capped at maximumPreferredWidth; a column takes
                // the widest of its cells.
                const qreal natural = std::ceil(layOut(cell, m_cellFont, std::nullopt).width()) + 2 * inset;
                m_preferredWidths[column]
                    = std::max(m_preferredWidths[column], std::min(natural, maximumPreferredWidth));
            }
            cells.append(std::move(cell));
        }
        m_contents.append(std::move(cells));
    }
}

// Every column gets at least `smallest`, and if they then overflow, only the part above `smallest`
// shrinks, by room/excess. If smallestColumn were 40, preferred {100, 300} in 200 give smallest
// 40, room 120, excess 320, share 0.375, so widths 62.5 and 137.5, adding up to 200.
QList<qreal> MarkdownPaperTable::fittedWidths(const QList<qreal> &preferred, qreal available)
{
    const qsizetype count = preferred.size();
    const qreal smallest = std::min(available / qreal(std::max<qsizetype>(count, 1)), smallestColumn);
    QList<qreal> widths;
    widths.reserve(count);
    for (qreal width : preferred)
        widths.append(std::max(width, smallest));
    const qreal total = std::accumulate(widths.cbegin(), widths.cend(), qreal(0));
    if (available >= total)
        return widths; // a narrow table does not stretch

    const qreal room = available - smallest * qreal(count);
    const qreal excess = total - smallest * qreal(count);
    qreal share = 0;
    if (room >= 0)
        share = excess >= 1 ? room / excess : room;
    for (qreal &width : widths)
        width = smallest + share * (width - smallest);
    return widths;
}

void MarkdownPaperTable::prepareColumns(qreal width)
{
    // An exact match keeps the measured heights and kept layouts; any other width, however close,
    // drops them all.
    if (width == m_offered)
        return;
    m_offered = width;
    m_rowHeights.clear();
    m_cellLayouts.clear();
    m_cellLayoutWidths.clear();
    build();
    m_columns = fittedWidths(m_preferredWidths, width);
    m_totalColumnWidth = std::accumulate(m_columns.cbegin(), m_columns.cend(), qreal(0));
}

QSizeF MarkdownPaperTable::size(qsizetype row, qreal width)
{
    // The width is kept at least 1; a row out of range answers with the minimum height at the full
    // width.
    prepareColumns(std::max(width, qreal(1)));
    if (row < 0 || row >= m_contents.size())
        return {m_totalColumnWidth, m_minimumRowHeight};
    if (const auto known = m_rowHeights.constFind(row); known != m_rowHeights.constEnd())
        return {m_totalColumnWidth, *known};

    qreal height = m_minimumRowHeight;
    const QList<Cell> &cells = m_contents[row];
    for (qsizetype column = 0; column < cells.size() && column < m_columns.size(); ++column)
        height = std::max(height, measure(cells[column], m_columns[column]));
    m_rowHeights.insert(row, height);
    return {m_totalColumnWidth, height};
}

qreal MarkdownPaperTable::measure(const Cell &cell, qreal columnWidth) const
{
    // The inner width never falls below 1, so a column narrower than its insets still lays text
    // out.
    const qreal width = std::max(columnWidth - 2 * inset, qreal(1));
    return std::ceil(layOut(cell, m_cellFont, width).height()) + 2 * verticalInset;
}

std::optional<QRectF> MarkdownPaperTable::cellRect(qsizetype column, const QRectF &rowRect) const
{
    if (column < 0 || column >= m_columns.size() || m_totalColumnWidth <= 0)
        return std::nullopt;
    // The row rectangle need not be as wide as the fitted columns, so each column is scaled:
    // columns {62.5, 137.5} in a 400-wide rectangle give scale 2, and the second starts 125 in,
    // 275 wide.
    const qreal scale = rowRect.width() / m_totalColumnWidth;
    const qreal before = std::accumulate(m_columns.cbegin(), m_columns.cbegin() + column, qreal(0));
    return QRectF(
        rowRect.left() + scale * before, rowRect.top(), scale * m_columns[column], rowRect.height());
}

std::optional<qsizetype> MarkdownPaperTable::column(QPointF point, const QRectF &rowRect) const
{
    if (m_columns.isEmpty() || m_totalColumnWidth <= 0 || rowRect.width() <= 0 || !rowRect.contains(point))
        return std::nullopt;
    const qreal scale = rowRect.width() / m_totalColumnWidth;
    qreal boundary = rowRect.left();
    for (qsizetype column = 0; column < m_columns.size(); ++column) {
        boundary += scale * m_columns[column];
        // A point exactly on a boundary goes to the next column; the last column is the answer if
        // rounding leaves the point past every boundary.
        if (point.x() < boundary)
            return column;
    }
    return m_columns.size() - 1;
}

void MarkdownPaperTable::draw(QPainter &painter, qsizetype row, const QRectF &rect)
{
    build();
    if (row < 0 || row >= m_contents.size())
        return;
    // The row was sized for the paper's width, and the rectangle is only as wide as its columns:
    // refitting to it would throw the measured heights away on every paint.
    if (m_offered == 0)
        prepareColumns(std::max(rect.width(), qreal(1)));
    const bool header = row == 0;
    painter.save();
    // The header is shaded most and other rows alternate between two lighter shades for banding.
    painter.fillRect(rect, withAlpha(m_ink, header ? 0.13 : row % 2 == 0 ? 0.04 : 0.015));

    // Rules a pixel wide, filled: a stroked line thinner than a pixel goes through a path.
    const QColor rule = withAlpha(m_ink, 0.27);
    // Each row draws its bottom rule and only the header its top, so stacked rows share one line
    // between them.
    painter.fillRect(QRectF(rect.left(), rect.bottom() - 1, rect.width(), 1), rule);
    if (header)
        painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1), rule);
    qreal left = rect.left();
    // Vertical rules are placed by the fitted widths, not scaled to the rectangle; the closing
    // rule sits one pixel inside the right edge.
    for (qreal width : std::as_const(m_columns)) {
        painter.fillRect(QRectF(left, rect.top(), 1, rect.height()), rule);
        left += width;
    }
    if (!m_columns.isEmpty())
        painter.fillRect(QRectF(left - 1, rect.top(), 1, rect.height()), rule);

    painter.setPen(m_ink);
    const QList<Cell> &cells = m_contents[row];
    left = rect.left();
    for (qsizetype column = 0; column < cells.size() && column < m_columns.size(); ++column) {
        const qreal width = std::max(m_columns[column] - 2 * inset, qreal(1));
        const QRectF box(left + inset, rect.top() + verticalInset, width, rect.height() - 2 * verticalInset);
        painter.save();
        // The clip keeps wrapped text that is taller or wider than its box out of the insets and
        // the neighbouring cells.
        painter.setClipRect(box);
        cellLayout(row, column).draw(&painter, box.topLeft());
        painter.restore();
        left += m_columns[column];
    }
    painter.restore();
}

void MarkdownPaperTable::prepare(qsizetype row, qreal width)
{
    // Sizes the row, then lays out each of its cells ahead of the paint, so draw() only reuses
    // them.
    size(row, width);
    if (row < 0 || row >= m_contents.size())
        return;
    for (qsizetype column = 0; column < m_contents[row].size() && column < m_columns.size(); ++column)
        cellLayout(row, column);
}

QTextLayout &MarkdownPaperTable::cellLayout(qsizetype row, qsizetype column)
{
    // Shaping cell text is the dear part of drawing a row; a row is drawn on every paint of the
    // paper, so its laid-out cells are kept until the columns change.
    const qreal width = std::max(m_columns[column] - 2 * inset, qreal(1));
    // operator[] adds an empty pointer on first use; the layout is made again when none is kept or
    // the recorded width differs.
    std::shared_ptr<QTextLayout> &kept = m_cellLayouts[{row, column}];
    if (!kept || m_cellLayoutWidths.value({row, column}, -1) != width) {
        const Cell &cell = m_contents[row][column];
        kept = std::make_shared<QTextLayout>(cell.text, m_cellFont);
        kept->setFormats(cell.formats);
        QTextOption option(cell.alignment);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        kept->setTextOption(option);
        kept->setCacheEnabled(true);
        qreal y = 0;
        kept->beginLayout();
        for (QTextLine line = kept->createLine(); line.isValid(); line = kept->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            // Lines are stacked by their heights from 0, so drawing at the box's top left puts the
            // first line at the top inset.
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        kept->endLayout();
        m_cellLayoutWidths.insert({row, column}, width);
    }
    return *kept;
}
