/*
 * Checks how MarkdownPaperTable lays out and draws a Markdown table scanned by
 * MarkdownPaperMarkup: column fitting, preferred widths measured from cell text, cell formats and
 * alignment, row heights, cell rectangles, hit testing and painting. The helpers give every table
 * the same inputs: a 20-point DejaVu Sans paper font, an emphasis-to-format callback and a scan
 * that expects exactly one table. Row heights, cell rectangles and drawing depend on a prior size
 * call, which fits the columns to an offered width and records it.
 */
#include "MarkdownPaperTable.h"

#include <gtest/gtest.h>

#include "PaperTestSupport.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

using Markup = MarkdownPaperMarkup;

namespace {

// Turns each emphasis flag into the matching bold or italic property, so cells with emphasis can
// be checked through their formats' fonts.
QTextCharFormat editorFormat(TextEmphasis emphasis)
{
    QTextCharFormat format;
    if (emphasis.contains(TextEmphasis::bold))
        format.setFontWeight(QFont::Bold);
    if (emphasis.contains(TextEmphasis::italic))
        format.setFontItalic(true);
    return format;
}

// Uses a named family at a fixed size so that widths measured with QFontMetricsF in the tests
// match what the table measures.
QFont paperFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(20);
    return font;
}

// Flags a scan that does not yield exactly one table; value(0) then hands back a default Table so
// the test can go on without indexing out of range.
Markup::Table scanned(const QString &source)
{
    const Markup markup(source);
    EXPECT_EQ(markup.tables.size(), 1);
    return markup.tables.value(0);
}

} // namespace

TEST(MarkdownPaperTable, fitsColumnsToTheOfferedWidth)
{
    const QList<qreal> preferred {100, 200, 300};
    EXPECT_EQ(MarkdownPaperTable::fittedWidths(preferred, 600), preferred);
    EXPECT_EQ(MarkdownPaperTable::fittedWidths(preferred, 900), preferred); // never stretched

    // Smallest column 54: each shrinks towards it by (300 - 162) / (600 - 162).
    const QList<qreal> narrow = MarkdownPaperTable::fittedWidths(preferred, 300);
    ASSERT_EQ(narrow.size(), 3);
    // Worked through: the fraction is 138 / 438 ≈ 0.31507, so 54 + 46 × 0.31507 ≈ 68.493, 54 + 146
    // × 0.31507 ≈ 100.0 and 54 + 246 × 0.31507 ≈ 131.507.
    EXPECT_NEAR(narrow[0], 68.493, 0.001);
    EXPECT_NEAR(narrow[1], 100.0, 0.01);
    EXPECT_NEAR(narrow[2], 131.507, 0.001);
    EXPECT_NEAR(narrow[0] + narrow[1] + narrow[2], 300, 1e-9);

    // Narrower than the smallest columns: all take the smallest width, the width shared evenly.
    EXPECT_EQ(MarkdownPaperTable::fittedWidths(preferred, 90), (QList<qreal> {30, 30, 30}));
    // Tiny preferred widths are raised to the smallest column.
    EXPECT_EQ(MarkdownPaperTable::fittedWidths({10, 20}, 500), (QList<qreal> {54, 54}));
    // Columns already at the smallest width share what is left over.
    EXPECT_EQ(MarkdownPaperTable::fittedWidths({54, 54.5}, 100), (QList<qreal> {50, 50}));
}

TEST(MarkdownPaperTable, measuresPreferredWidthsFromTheCells)
{
    const QString source
        = u"| a | b | c |\n|---|:-:|---|\n| a much longer cell | `x` | "_qs + QString(200, u'w') + u" |"_qs;
    MarkdownPaperTable table(scanned(source), paperFont(), Qt::black, editorFormat);

    QFont cellFont = paperFont();
    cellFont.setPointSizeF(18); // 0.9 of the paper font
    // A column's natural width is its widest cell at the cell font, rounded up, plus 20 of
    // horizontal padding.
    const qreal natural = std::ceil(QFontMetricsF(cellFont).horizontalAdvance(u"a much longer cell"_qs)) + 20;
    ASSERT_EQ(table.preferredWidths().size(), 3);
    EXPECT_NEAR(table.preferredWidths()[0], natural, 1);
    EXPECT_GT(table.preferredWidths()[1], 20);
    EXPECT_LT(table.preferredWidths()[1], table.preferredWidths()[0]);
    // Two hundred w's at 18 points run far wider than 380, so the width stops at the cap.
    EXPECT_EQ(table.preferredWidths()[2], 380); // capped
    // One line at 1.4 times the cell size plus 14 of vertical padding: ceil(25.2) + 14 = 40.
    EXPECT_EQ(table.minimumRowHeight(), std::ceil(18 * 1.4) + 14);

    // The header is bold, the code cell monospaced at the cell size, the second column centred.
    const MarkdownPaperTable::Cell &header = table.contents()[0][0];
    ASSERT_EQ(header.formats.size(), 1);
    EXPECT_TRUE(header.formats[0].format.font().bold());
    EXPECT_EQ(header.formats[0].format.font().family(), cellFont.family());
    const MarkdownPaperTable::Cell &code = table.contents()[1][1];
    ASSERT_EQ(code.formats.size(), 1);
    EXPECT_TRUE(QFontInfo(code.formats[0].format.font()).fixedPitch());
    EXPECT_EQ(code.formats[0].format.font().pointSizeF(), 18);
    EXPECT_EQ(code.alignment, Qt::AlignHCenter);
    // A delimiter cell without colons gives leading alignment.
    EXPECT_EQ(table.contents()[1][0].alignment, Qt::AlignLeading);
}

TEST(MarkdownPaperTable, keepsEmphasisAndUnderlinesLinks)
{
    MarkdownPaperTable table(
        scanned(u"| h |\n|---|\n| *i* [l](u) x<br>y |"_qs), paperFont(), Qt::black, editorFormat);
    const MarkdownPaperTable::Cell &cell = table.contents()[1][0];
    // The markup characters and the link target are dropped, and <br> becomes a Unicode line
    // separator within the same cell.
    EXPECT_EQ(cell.text, u"i l x"_qs + QChar::LineSeparator + u"y"_qs);
    ASSERT_GE(cell.formats.size(), 3);
    EXPECT_TRUE(cell.formats[0].format.font().italic());
    EXPECT_FALSE(cell.formats[0].format.fontUnderline());
    EXPECT_TRUE(cell.formats[2].format.fontUnderline());
    // Formats are runs given by start and length into the cell's plain text.
    EXPECT_EQ(cell.text.mid(cell.formats[2].start, cell.formats[2].length), u"l");
}

TEST(MarkdownPaperTable, measuresRowsForTheFittedWidthAndRemembersThem)
{
    const QString source = u"| h | i |\n|---|---|\n| short | x |\n| "_qs + QString(u"word "_qs).repeated(60)
        + u"| y |\n| one<br>two<br>three | z |"_qs;
    MarkdownPaperTable table(scanned(source), paperFont(), Qt::black, editorFormat);

    QFont cellFont = paperFont();
    cellFont.setPointSizeF(18);
    const qreal oneLine
        = std::max(table.minimumRowHeight(), std::ceil(QFontMetricsF(cellFont).lineSpacing()) + 14);
    // Measuring a row fits the columns to the offered width and records it, which offered() then
    // reports.
    const QSizeF wide = table.size(1, 2000);
    EXPECT_EQ(wide.height(), oneLine);
    EXPECT_EQ(wide.width(), table.totalColumnWidth());
    EXPECT_EQ(table.offered(), 2000);

    // The long cell wraps: narrower columns make its row taller.
    const qreal atWide = table.size(2, 2000).height();
    // At 300 the columns shrink, so the sixty-word cell wraps onto more lines.
    const qreal atNarrow = table.size(2, 300).height();
    EXPECT_GT(atNarrow, atWide);
    EXPECT_LE(table.totalColumnWidth(), 300 + 1e-9);
    // Three lines written with <br> make a row three lines tall, whatever the width.
    EXPECT_EQ(table.size(3, 2000).height(), std::ceil(3 * QFontMetricsF(cellFont).lineSpacing()) + 14);

    // A row outside the table measures one line.
    EXPECT_EQ(table.size(9, 300).height(), table.minimumRowHeight());
}

TEST(MarkdownPaperTable, placesCellsAndFindsColumnsInAScaledRow)
{
    MarkdownPaperTable table(
        scanned(u"| a | b | c |\n|---|---|---|\n| 1 | 2 | 3 |"_qs), paperFont(), Qt::black, editorFormat);
    // cellRect has no columns to place until a size call has fitted them.
    EXPECT_EQ(table.cellRect(0, QRectF(0, 0, 100, 30)), std::nullopt); // nothing fitted yet
    table.size(0, 1000);
    const qreal total = table.totalColumnWidth();
    ASSERT_GT(total, 0);

    // The row is drawn twice as wide as the fitted columns, so every cell scales by 2 from the
    // row's left edge at 10.
    const QRectF row(10, 5, 2 * total, 30);
    const auto second = table.cellRect(1, row);
    ASSERT_TRUE(second.has_value());
    EXPECT_DOUBLE_EQ(second->left(), 10 + 2 * table.columns()[0]);
    EXPECT_DOUBLE_EQ(second->width(), 2 * table.columns()[1]);
    EXPECT_EQ(second->top(), 5);
    EXPECT_EQ(second->height(), 30);
    EXPECT_EQ(table.cellRect(3, row), std::nullopt);
    EXPECT_EQ(table.cellRect(-1, row), std::nullopt);

    EXPECT_EQ(table.column(QPointF(second->center()), row), 1);
    EXPECT_EQ(table.column(QPointF(10.5, 10), row), 0);
    EXPECT_EQ(table.column(QPointF(row.right() - 0.001, 10), row), 2);
    // x = 5 lies left of the row; the next check has y = 40, below a row spanning 5 to 35; the
    // last gives a row of zero width.
    EXPECT_EQ(table.column(QPointF(5, 10), row), std::nullopt);
    EXPECT_EQ(table.column(QPointF(20, 40), row), std::nullopt);
    EXPECT_EQ(table.column(QPointF(10, 10), QRectF(10, 5, 0, 30)), std::nullopt);
}

TEST(MarkdownPaperTable, drawsTintedRowsGridLinesAndText)
{
    MarkdownPaperTable table(
        scanned(u"| Head | b |\n|---|---|\n| WWW | x |\n| y | z |"_qs), paperFont(), Qt::black, editorFormat);
    const qreal height = table.size(0, 1000).height();
    const int width = int(std::ceil(table.totalColumnWidth()));

    auto drawn = [&](qsizetype row) {
        // A 10-pixel white margin on every side lets the test see that nothing is painted outside
        // the row rectangle.
        QImage image(width + 20, int(height) + 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        table.draw(painter, row, QRectF(10, 10, table.totalColumnWidth(), height));
        return image;
    };
    // Away from text and lines the background shows the row's tint over white.
    auto tint = [&](const QImage &image) { return qGray(image.pixel(10 + int(table.columns()[0]) - 4, 12)); };
    const QImage header = drawn(0);
    const QImage odd = drawn(1);
    const QImage even = drawn(2);
    // The header is shaded 13%, the first body row 1.5% and the second 4%, so body rows alternate.
    EXPECT_NEAR(tint(header), 255 * (1 - 0.13), 2);
    EXPECT_NEAR(tint(odd), 255 * (1 - 0.015), 2);
    EXPECT_NEAR(tint(even), 255 * (1 - 0.04), 2);
    EXPECT_EQ(qGray(header.pixel(5, 5)), 255); // nothing outside the rectangle
    EXPECT_EQ(table.offered(), 1000); // drawing keeps the columns fitted to the paper

    // The grid: a line along the bottom and at each column's left edge.
    EXPECT_LT(qGray(odd.pixel(10 + width / 2, 10 + int(height) - 1)), tint(odd) - 20);
    EXPECT_LT(qGray(odd.pixel(10, 10 + int(height) / 2)), tint(odd) - 20);

    // Ink inside the first cell's padding, none in the padding itself.
    int inked = 0;
    // Spans the cell's interior, from 10 in past the left edge to 10 before the column's right
    // edge and from 7 below the top to 7 above the bottom.
    for (int y = 17; y < 10 + int(height) - 7; ++y) {
        for (int x = 20; x < 10 + int(table.columns()[0]) - 10; ++x)
            inked += qGray(odd.pixel(x, y)) < 128;
    }
    EXPECT_GT(inked, 20);
    // x from 12 to 18 lies inside the left padding, clear of the grid line at x = 10.
    for (int x = 12; x < 19; ++x)
        EXPECT_GT(qGray(odd.pixel(x, 10 + int(height) / 2)), 200) << x;
}
