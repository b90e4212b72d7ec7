#pragma once

#include "MarkdownPaperMarkup.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

/// A scanned table as the paper draws it: one styled string per cell, column widths fitted to
/// the width the paper offers, and row heights measured for that width. Fitting and measuring are
/// remembered per offered width, because layout asks for the same width many times in a row.
///
/// It is built once per scan and shared by the elements that show its rows, so it is not copied.
class QPainter;

class MarkdownPaperTable {
public:
    /// A cell's text with its formats, laid out at the column's alignment. Line breaks written as
    /// "<br>" arrive as line separators.
    struct Cell {
        QString text;
        QList<QTextLayout::FormatRange> formats;
        Qt::Alignment alignment = Qt::AlignLeading;
    };

    /// The editor's character format for an emphasis set, without its letter-emphasis property
    /// (Markdown emphasis must never become stored letter formatting).
    using FormatForEmphasis = std::function<QTextCharFormat(TextEmphasis)>;

    static constexpr qreal inset = 10; // horizontal cell padding
    static constexpr qreal verticalInset = 7; // vertical cell padding
    static constexpr qreal maximumPreferredWidth = 380;
    static constexpr qreal smallestColumn = 54;

    /// The formats of a table's runs by look (emphasis and link), which the tables made with the
    /// same paper font and `formatFor` may share: a long document's tables take the same few.
    using Looks = QHash<int, QTextCharFormat>;

    MarkdownPaperTable(MarkdownPaperMarkup::Table source, const QFont &paperFont, const QColor &ink,
        const FormatForEmphasis &formatFor, std::shared_ptr<Looks> looks = {});
    MarkdownPaperTable(const MarkdownPaperTable &) = delete;
    MarkdownPaperTable &operator=(const MarkdownPaperTable &) = delete;

    const MarkdownPaperMarkup::Table &source() const;
    /// Takes the same table scanned at another place (text before it was edited): only its
    /// ranges differ, so what was built and measured stays valid.
    void moveTo(MarkdownPaperMarkup::Table source)
    {
        m_source = std::move(source);
        m_moved = 0;
    }
    /// Moves the table by `by` code units. The ranges follow when next asked for: every table
    /// after an edit moves at every key, and a copy of each would cost a long document dearly.
    void moveBy(qsizetype by) { m_moved += by; }
    const QList<QList<Cell>> &contents() const
    {
        build();
        return m_contents;
    }
    QColor ink() const { return m_ink; }
    /// Per column, the widest cell's natural width plus padding, at most 380.
    const QList<qreal> &preferredWidths() const
    {
        build();
        return m_preferredWidths;
    }
    /// The height of a row of one line.
    qreal minimumRowHeight() const { return m_minimumRowHeight; }
    /// The width the columns were last fitted to; 0 before the first fit.
    qreal offered() const { return m_offered; }
    const QList<qreal> &columns() const { return m_columns; }
    qreal totalColumnWidth() const { return m_totalColumnWidth; }

    /// The size of `row` for an available width: the fitted columns' total width and the row's
    /// measured height (`minimumRowHeight` for a row outside the table).
    QSizeF size(qsizetype row, qreal width);
    /// Where `column` lies inside a row drawn in `rowRect`, the fitted widths scaled to it.
    std::optional<QRectF> cellRect(qsizetype column, const QRectF &rowRect) const;
    /// The column under `point` inside a row drawn in `rowRect`; a point past the last boundary
    /// gives the last column.
    std::optional<qsizetype> column(QPointF point, const QRectF &rowRect) const;

    /// Draws `row` into `rect`: a tinted background (strongest for the header), the grid lines
    /// and each cell's text inside its padding, columns at their fitted widths.
    void draw(QPainter &painter, qsizetype row, const QRectF &rect);
    /// Lays out `row`'s cells for an available width ahead of its first paint.
    void prepare(qsizetype row, qreal width);

    /// Column widths for `available`: preferred widths (at least the smallest column) when they
    /// fit, otherwise each shrunk towards the smallest column in proportion to its excess.
    static QList<qreal> fittedWidths(const QList<qreal> &preferred, qreal available);

private:
    /// Styles and measures the cells, when first asked: a long document holds many tables that
    /// are not shown for a while, and opening it should not wait for them.
    void build() const;
    void prepareColumns(qreal width);
    qreal measure(const Cell &cell, qreal width) const;
    QTextLayout &cellLayout(qsizetype row, qsizetype column);

    mutable MarkdownPaperMarkup::Table m_source;
    mutable qsizetype m_moved = 0; // what m_source's ranges are yet to move by
    FormatForEmphasis m_formatFor;
    std::shared_ptr<Looks> m_looks;
    mutable bool m_built = false;
    mutable QList<QList<Cell>> m_contents;
    QColor m_ink;
    QFont m_cellFont;
    mutable QList<qreal> m_preferredWidths;
    qreal m_minimumRowHeight = 0;
    qreal m_offered = 0;
    QList<qreal> m_columns;
    qreal m_totalColumnWidth = 0;
    QHash<qsizetype, qreal> m_rowHeights;
    QHash<std::pair<qsizetype, qsizetype>, std::shared_ptr<QTextLayout>> m_cellLayouts; // by row and column
    QHash<std::pair<qsizetype, qsizetype>, qreal> m_cellLayoutWidths;
};
