#include "MarkdownSourceLines.h"

#include <gtest/gtest.h>

#include "MarkdownParser.h"
#include "TestPrinters.h"

#include <vector>

namespace {

struct LinesCase {
    const char *source;
    QList<SourceRange> lines;
};

class MarkdownSourceLinesSplit : public testing::TestWithParam<LinesCase> { };

TEST_P(MarkdownSourceLinesSplit, linesExcludeTheirTerminators)
{
    EXPECT_EQ(MarkdownSourceLines(QString::fromUtf8(GetParam().source)).lines(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkdownSourceLinesSplit,
    testing::Values(LinesCase {"", {{0, 0}}}, LinesCase {"abc", {{0, 3}}},
        LinesCase {"a\n", {{0, 1}, {2, 0}}},
        LinesCase {"a\r\nb\rc\n\nd", {{0, 1}, {3, 1}, {5, 1}, {7, 0}, {8, 1}}},
        LinesCase {"\r\r\n\n", {{0, 0}, {1, 0}, {3, 0}, {4, 0}}}, LinesCase {"ü😀\nx", {{0, 3}, {4, 1}}}));

TEST(MarkdownSourceLines, asciiOffsetsAreLineStartPlusBytes)
{
    const MarkdownSourceLines lines(QStringLiteral("abc\r\nde"));
    EXPECT_TRUE(lines.isAscii());
    EXPECT_EQ(lines.offset(1, 0), 0);
    EXPECT_EQ(lines.offset(1, 3), 3);
    EXPECT_EQ(lines.offset(2, 2), 7);
    for (const auto &[line, bytes] :
        std::vector<std::pair<int, int>> {{1, 4}, {1, -1}, {0, 0}, {3, 0}, {2, 3}})
        EXPECT_FALSE(lines.offset(line, bytes)) << line << ":" << bytes;
}

TEST(MarkdownSourceLines, nonAsciiOffsetsWalkCharacters)
{
    // a = 1 byte, é = 2, 😀 = 4 (two UTF-16 units), ü = 2.
    const MarkdownSourceLines lines(QStringLiteral("aé😀b\nü"));
    EXPECT_FALSE(lines.isAscii());
    const std::vector<std::pair<int, std::optional<qsizetype>>> first
        = {{0, 0}, {1, 1}, {2, {}}, {3, 2}, {4, {}}, {5, {}}, {6, {}}, {7, 4}, {8, 5}, {9, {}}};
    for (const auto &[bytes, expected] : first)
        EXPECT_EQ(lines.offset(1, bytes), expected) << bytes;
    EXPECT_EQ(lines.offset(2, 0), 6);
    EXPECT_FALSE(lines.offset(2, 1));
    EXPECT_EQ(lines.offset(2, 2), 7);
}

TEST(MarkdownSourceLines, longLinesConvertLikeAFullWalk)
{
    // Long enough for many checkpoints, with every width of character.
    QString line;
    const QStringList pieces = {QStringLiteral("a"), QStringLiteral("é"), QStringLiteral("€"),
        QStringLiteral("😀"), QStringLiteral("  ")};
    for (int i = 0; i < 3000; ++i)
        line += pieces[(i * 7 + i / 5) % pieces.size()];
    const QString source = QStringLiteral("first\n") + line + QStringLiteral("\nlast");
    const MarkdownSourceLines lines(source);

    // The expected offset of every character boundary, from the UTF-8 length of each prefix.
    std::vector<std::optional<qsizetype>> expected(size_t(line.toUtf8().size()) + 2);
    for (qsizetype unit = 0; unit <= line.size(); ++unit) {
        if (unit < line.size() && line.at(unit).isLowSurrogate())
            continue;
        expected[size_t(line.left(unit).toUtf8().size())] = 6 + unit;
    }
    for (size_t bytes = 0; bytes < expected.size(); ++bytes)
        ASSERT_EQ(lines.offset(2, int(bytes)), expected[bytes]) << bytes;
}

// The text each node's span covers, for every node of a kind.
QStringList spansOf(const QString &source, cmark_node_type type)
{
    const MarkdownSourceLines lines(source);
    return MarkdownParser::withDocument(source, [&](cmark_node *root, cmark_parser *) {
        QStringList texts;
        cmark_iter *iter = cmark_iter_new(root);
        cmark_event_type event;
        while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
            cmark_node *node = cmark_iter_get_node(iter);
            if (event != CMARK_EVENT_ENTER || cmark_node_get_type(node) != type)
                continue;
            const std::optional<SourceRange> span = lines.span(node);
            texts.append(span ? source.mid(span->location, span->length) : QStringLiteral("<none>"));
        }
        cmark_iter_free(iter);
        return texts;
    }).value_or(QStringList {});
}

TEST(MarkdownSourceLines, spansMatchTheParsersPositions)
{
    EXPECT_EQ(spansOf(QStringLiteral("Grüße *an* 😀 **alle** [Wörter](x)\n> é *ü*\r\n"), CMARK_NODE_EMPH),
        (QStringList {"*an*", "*ü*"}));
    EXPECT_EQ(spansOf(QStringLiteral("# Tïtle ##\n\nü\n===\n"), CMARK_NODE_HEADING),
        (QStringList {"# Tïtle", "ü\n==="}));
    // The parser reads a NUL as U+FFFD and QString writes a lone surrogate as "?".
    EXPECT_EQ(spansOf(QStringLiteral("a") + QChar(0) + QStringLiteral("b *c* ") + QChar(0xD800)
                      + QStringLiteral(" *d*"),
                  CMARK_NODE_EMPH),
        (QStringList {"*c*", "*d*"}));
}

TEST(MarkdownSourceLines, paragraphsIncludeTheirTerminator)
{
    const MarkdownSourceLines lines(QStringLiteral("a\r\nbc\n"));
    EXPECT_EQ(lines.paragraph(1), (SourceRange {0, 3}));
    EXPECT_EQ(lines.paragraph(2), (SourceRange {3, 3}));
    EXPECT_EQ(lines.paragraph(3), (SourceRange {6, 0}));
    EXPECT_FALSE(lines.paragraph(0));
    EXPECT_FALSE(lines.paragraph(4));
}

TEST(MarkdownSourceLines, repeatsChecksARunInsideTheText)
{
    const MarkdownSourceLines lines(QStringLiteral("a```b"));
    EXPECT_TRUE(lines.repeats(QLatin1Char('`'), 1, 3));
    EXPECT_FALSE(lines.repeats(QLatin1Char('`'), 1, 4));
    EXPECT_FALSE(lines.repeats(QLatin1Char('`'), 3, 3));
    EXPECT_TRUE(lines.repeats(QLatin1Char('`'), 5, 0));
    EXPECT_FALSE(lines.repeats(QLatin1Char('`'), -1, 0));
    EXPECT_FALSE(lines.repeats(QLatin1Char('`'), 6, 0));
}

TEST(MarkdownSourceLines, blocksAreInsertedAfterTheirBlockOrBeforeCode)
{
    const MarkdownSourceLines lines(QStringLiteral("para one\nline two\n\n```\ncode\n```\n\n- a\n- b"));
    EXPECT_EQ(lines.blockInsertionOffset(3), 17); // inside the paragraph: after its last line
    EXPECT_EQ(lines.blockInsertionOffset(17), 17); // at its end
    EXPECT_EQ(lines.blockInsertionOffset(18), 18); // the blank line belongs to no block
    EXPECT_EQ(lines.blockInsertionOffset(25), 19); // inside the code block: before it
    EXPECT_EQ(lines.blockInsertionOffset(35), 40); // inside the list: after its last item
    EXPECT_EQ(lines.blockInsertionOffset(99), 99); // past the end
}

TEST(MarkdownSourceLines, blocksGoAfterASetextHeadingsUnderline)
{
    // The parser lets a setext heading run on to the line after its underline; a new block
    // belongs after the underline, never inside the paragraph that follows.
    struct Case {
        QString text;
        qsizetype caret;
        qsizetype expected;
    };
    const Case cases[] {
        {u"Title\n=====\nnext line"_qs, 2, 11},
        {u"Title\n---\nnext line"_qs, 8, 9},
        {u"Title\r\n=====\r\nnext line"_qs, 2, 12},
        {u"Two\nlines\n===\n\nafter"_qs, 0, 13},
        {u"Title\n=====\n"_qs, 3, 11},
        {u"Title\n=====\nnext line"_qs, 14, 21}, // the caret in the next paragraph
        {u"# Title\nnext line"_qs, 2, 7},
    };
    for (const Case &c : cases) {
        const MarkdownSourceLines lines(c.text);
        EXPECT_EQ(lines.blockInsertionOffset(c.caret), c.expected) << c.text.toStdString();
    }
}

} // namespace
