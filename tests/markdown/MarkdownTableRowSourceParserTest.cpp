// The table row source must split rows exactly where cmark-gfm does, or a cell edit would land in
// the wrong column. These tests hand rows to the parser itself and compare.
#include <gtest/gtest.h>

#include "MarkdownTableRowSource.h"

#include <QString>
#include <QStringList>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <memory>

namespace {

// The parser's view of one row: the text of each cell, or none when the parser saw no table.
std::optional<QStringList> parsedCells(const QString &row, qsizetype columns)
{
    cmark_gfm_core_extensions_ensure_registered();
    QString source = row + u'\n' + u'|';
    for (qsizetype i = 0; i < columns; ++i)
        source += QStringLiteral(" --- |");
    source += u'\n';
    const QByteArray utf8 = source.toUtf8();

    std::unique_ptr<cmark_parser, decltype(&cmark_parser_free)> parser(
        cmark_parser_new(CMARK_OPT_DEFAULT), cmark_parser_free);
    cmark_parser_attach_syntax_extension(parser.get(), cmark_find_syntax_extension("table"));
    cmark_parser_feed(parser.get(), utf8.constData(), size_t(utf8.size()));
    std::unique_ptr<cmark_node, decltype(&cmark_node_free)> document(
        cmark_parser_finish(parser.get()), cmark_node_free);

    cmark_node *table = cmark_node_first_child(document.get());
    if (!table || QLatin1String(cmark_node_get_type_string(table)) != QLatin1String("table"))
        return std::nullopt;
    QStringList cells;
    cmark_node *header = cmark_node_first_child(table);
    for (cmark_node *cell = cmark_node_first_child(header); cell; cell = cmark_node_next(cell)) {
        QString text;
        cmark_iter *iter = cmark_iter_new(cell);
        for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
            cmark_node *node = cmark_iter_get_node(iter);
            if (ev == CMARK_EVENT_ENTER && cmark_node_get_literal(node))
                text += QString::fromUtf8(cmark_node_get_literal(node));
        }
        cmark_iter_free(iter);
        cells.append(text);
    }
    return cells;
}

// Rows as the parser accepts them for a header, including the backslash cases where a naive
// escape count and the parser's cell scanner disagree.
const QStringList rows {
    QStringLiteral("| a | b |"),
    QStringLiteral("a | b"),
    QStringLiteral("| a \\| b |"),
    QStringLiteral("a\\\\|b"),
    QStringLiteral("| a\\\\\\\\| b |"),
    QStringLiteral("| \\* | b |"),
    QStringLiteral("| b"),
    QStringLiteral("a|"),
    QStringLiteral("|a||c|"),
    QStringLiteral("| `a|b` |"),
    QStringLiteral("  | x |  "),
    QStringLiteral("| x\\ | y |"),
};

TEST(MarkdownTableRowSourceParser, splitsRowsWhereTheParserDoes)
{
    for (const QString &text : rows) {
        const MarkdownTableRowSource row({}, text);
        const auto cells = parsedCells(text, row.cells.size());
        ASSERT_TRUE(cells.has_value()) << text.toStdString();
        EXPECT_EQ(cells->size(), row.cells.size()) << text.toStdString();
    }
}

TEST(MarkdownTableRowSourceParser, editedCellKeepsItsColumnAndValue)
{
    // Values that hold what a cell edit has to escape; each pairs with the text the parser must
    // show for it (pipes unescaped, a trailing backslash kept literally).
    const struct {
        QString value;
        QString shown;
    } values[] {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("x|y"), QStringLiteral("x|y")},
        {QStringLiteral("x\\"), QStringLiteral("x\\")},
        {QStringLiteral("x\\\\"), QStringLiteral("x\\")},
        {QStringLiteral("x\\\\\\"), QStringLiteral("x\\\\")},
        {QStringLiteral("|"), QStringLiteral("|")},
        {QStringLiteral("a||b"), QStringLiteral("a||b")},
        {QString(), QString()},
    };
    for (const QString &text : rows) {
        const MarkdownTableRowSource row({}, text);
        for (qsizetype index = 0; index <= row.cells.size() + 1; ++index) {
            for (const auto &v : values) {
                const QString edited = row.replacingCell(index, v.value);
                const qsizetype columns = std::max(row.cells.size(), index + 1);
                const auto cells = parsedCells(edited, columns);
                const std::string where = QString(text + u" → " + edited).toStdString();
                ASSERT_TRUE(cells.has_value()) << where;
                ASSERT_EQ(cells->size(), columns) << where;
                EXPECT_EQ(cells->at(index), v.shown) << where;
                EXPECT_EQ(MarkdownTableRowSource({}, edited).cells.size(), columns) << where;
            }
        }
    }
}

} // namespace
