/*
 * Tests MarkdownFence: building a fence from a marker, deciding whether a line opens or closes a
 * fence given the one already open, and isLiteral, which says whether a text position lies inside
 * a fenced block. Expected answers come from tables, from per-line fixtures checked at every
 * position of a line, and from literalByWalking. That plain line-by-line walk over delimiter() is
 * compared with isLiteral at every position of many random texts.
 */
#include "MarkdownFence.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace {

// Converts a UTF-16 literal and gives no fence when it is not a valid marker.
std::optional<MarkdownFence> fence(const char16_t *marker)
{
    return MarkdownFence::fromMarker(QString::fromUtf16(marker));
}

TEST(MarkdownFence, buildsOnlyFromFenceMarkers)
{
    ASSERT_TRUE(fence(u"```").has_value());
    EXPECT_EQ(fence(u"````")->marker(), QStringLiteral("````"));
    EXPECT_EQ(fence(u"~~~")->character(), QChar(u'~'));
    // Too short, empty, mixed characters, a trailing or leading space, and a character that is not
    // a fence.
    for (const char16_t *bad : {u"``", u"", u"``~", u"~~~`", u"abc", u"``` ", u" ```", u"'''"})
        EXPECT_FALSE(fence(bad).has_value()) << QString::fromUtf16(bad).toStdString();
    // Fences compare by their marker, so both character and run length must match.
    EXPECT_EQ(fence(u"```"), fence(u"```"));
    EXPECT_NE(fence(u"```"), fence(u"````"));
    EXPECT_NE(fence(u"~~~"), fence(u"```"));
}

struct LineCase {
    const char *name;
    const char16_t *line;
    const char16_t *open; // the fence already open, or nullptr
    const char16_t *result; // the marker the line opens or closes, or nullptr
};

class FenceLine : public testing::TestWithParam<LineCase> { };

TEST_P(FenceLine, opensOrCloses)
{
    const LineCase &c = GetParam();
    const QString before = QStringLiteral("text\n");
    const QString line = QString::fromUtf16(c.line);
    const QString text = before + line;
    const auto open = c.open ? fence(c.open) : std::nullopt;
    // The line's range starts after "text\n", so positions are checked in whole-text coordinates.
    const auto result = MarkdownFence::delimiter(text, {before.size(), line.size()}, open);
    if (!c.result) {
        EXPECT_FALSE(result.has_value());
    } else {
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->marker(), QString::fromUtf16(c.result));
    }
}

// After backticks the info string may not contain a backtick, but after tildes it may. Up to three
// spaces of indent are allowed. A closing run must use the opening character, be at least as long,
// and have only blanks after it.
INSTANTIATE_TEST_SUITE_P(MarkdownFence, FenceLine,
    testing::Values(LineCase {"backticksWithInfo", u"```swift\n", nullptr, u"```"},
        LineCase {"backtickInInfo", u"```a`b\n", nullptr, nullptr},
        LineCase {"tildesWithBacktickInInfo", u"~~~a`b\n", nullptr, u"~~~"},
        LineCase {"longRunIsTheMarker", u"`````\n", nullptr, u"`````"},
        LineCase {"twoBackticks", u"``\n", nullptr, nullptr},
        LineCase {"threeSpacesIndent", u"   ```\n", nullptr, u"```"},
        LineCase {"fourSpacesIndent", u"    ```\n", nullptr, nullptr},
        LineCase {"tabIndent", u"\t```\n", nullptr, nullptr},
        LineCase {"notAFenceCharacter", u"'''\n", nullptr, nullptr},
        LineCase {"shorterRunDoesNotClose", u"```\n", u"````", nullptr},
        LineCase {"longerRunCloses", u"`````\n", u"````", u"`````"},
        LineCase {"equalRunCloses", u"````", u"````", u"````"},
        LineCase {"closingWithWordDoesNotClose", u"```` word\n", u"````", nullptr},
        LineCase {"closingWithTrailingBlanks", u"```` \t\r\n", u"````", u"````"},
        LineCase {"tildesNeverCloseBackticks", u"~~~~\n", u"```", nullptr},
        LineCase {"backticksNeverCloseTildes", u"```\n", u"~~~", nullptr},
        LineCase {"indentedClosing", u"  ~~~\n", u"~~~", u"~~~"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MarkdownFence, impossibleParagraphGivesNone)
{
    const QString text = QStringLiteral("```\n");
    // A negative start, a range covering only two backticks, an empty range at the end, a range
    // past the text, and an overflowing length.
    for (const TextRange paragraph : {TextRange {-1, 4}, TextRange {0, 2}, TextRange {4, 0},
             TextRange {1, 10}, TextRange {0, std::numeric_limits<qsizetype>::max()}})
        EXPECT_FALSE(MarkdownFence::delimiter(text, paragraph).has_value());
    EXPECT_FALSE(MarkdownFence::delimiter(QString(), {0, 0}).has_value());
}

// Literal positions -----------------------------------------------------------------------------

// The line number of each position, where positions are marked on a fixture by line.
QList<bool> literalByLine(const QString &text)
{
    // One flag per line split on line feeds, including the empty line after a final line feed.
    QList<bool> lines;
    qsizetype start = 0;
    for (const QString &line : text.split(u'\n')) {
        bool literal = MarkdownFence::isLiteral(text, start);
        // Every position of a line answers alike, its end included.
        for (qsizetype p = start; p <= start + line.size(); ++p)
            EXPECT_EQ(MarkdownFence::isLiteral(text, p), literal) << "position " << p;
        lines.append(literal);
        // Adding 1 steps over the line feed to the next line's start.
        start += line.size() + 1;
    }
    return lines;
}

TEST(MarkdownFence, literalOnOpeningBodyAndClosingLines)
{
    const QString text = QStringLiteral("intro *a*\n```js\ncode *x*\n\n```\nafter\n");
    // Seven flags, because the split leaves an empty line after the final break; the opening,
    // body, blank and closing lines are literal.
    EXPECT_EQ(literalByLine(text), (QList<bool> {false, true, true, true, true, false, false}));
}

TEST(MarkdownFence, unclosedFenceRunsToTheEnd)
{
    // With no closing line, even the empty line after the last break stays literal.
    EXPECT_EQ(literalByLine(QStringLiteral("a\n~~~\nbody\n")), (QList<bool> {false, true, true, true}));
    // The last line opens a fence and has no line break after it.
    EXPECT_TRUE(MarkdownFence::isLiteral(QStringLiteral("a\n```"), 5));
}

TEST(MarkdownFence, innerShorterFenceStaysInside)
{
    // The inner three-backtick lines cannot close the four-backtick fence; after it, a fence
    // indented by four spaces opens nothing.
    const QString text = QStringLiteral("````\n```\nx\n```\n````\nout\n    ```\nout\n");
    EXPECT_EQ(literalByLine(text), (QList<bool> {true, true, true, true, true, false, false, false, false}));
}

TEST(MarkdownFence, fenceMarkersInsideLinesDoNotCount)
{
    EXPECT_EQ(literalByLine(QStringLiteral("say ```x``` here\ntext ~~~\nmore\n")),
        (QList<bool> {false, false, false, false}));
    EXPECT_EQ(literalByLine(QStringLiteral("no fences at all\njust `code`\n")),
        (QList<bool> {false, false, false}));
}

TEST(MarkdownFence, paragraphSeparatorsOtherThanLineFeed)
{
    const QString crlf = QStringLiteral("```\r\ncode\r\n```\r\nafter");
    EXPECT_TRUE(MarkdownFence::isLiteral(crlf, 4)); // the LF of the opening line's CR LF
    // Position 6 is inside the code line, 14 is the CR ending the closing line, and 16 starts
    // "after".
    EXPECT_TRUE(MarkdownFence::isLiteral(crlf, 6));
    EXPECT_TRUE(MarkdownFence::isLiteral(crlf, 14));
    EXPECT_FALSE(MarkdownFence::isLiteral(crlf, 16));
    // U+2029 also ends a line; position 5 is inside the code line, while the end of the text lies
    // in "after", past the closing fence.
    const QString blocks = QString::fromUtf16(u"```\u2029code\u2029```\u2029after");
    EXPECT_TRUE(MarkdownFence::isLiteral(blocks, 5));
    EXPECT_FALSE(MarkdownFence::isLiteral(blocks, blocks.size()));
}

TEST(MarkdownFence, positionsOutsideTheTextAreNotLiteral)
{
    const QString text = QStringLiteral("```\nbody\n");
    EXPECT_FALSE(MarkdownFence::isLiteral(text, -1));
    EXPECT_FALSE(MarkdownFence::isLiteral(text, text.size() + 1));
    // The smallest qsizetype must give false without any overflow in position arithmetic.
    EXPECT_FALSE(MarkdownFence::isLiteral(text, std::numeric_limits<qsizetype>::min()));
    EXPECT_FALSE(MarkdownFence::isLiteral(QString(), 0));
    // The end of the text is the empty line after the final break, still inside the unclosed
    // fence.
    EXPECT_TRUE(MarkdownFence::isLiteral(text, text.size()));
}

// The answer of a plain walk over every paragraph, asking delimiter() of each; isLiteral() jumps
// between candidate lines and must agree with it everywhere.
bool literalByWalking(const QString &text, qsizetype position)
{
    std::optional<MarkdownFence> open;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        // A line ends at LF or CR, and a CR directly followed by LF makes a single two-character
        // ending.
        while (end < text.size() && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        if (end < text.size())
            end += (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1;
        const auto line = MarkdownFence::delimiter(text, {start, end - start}, open);
        // The position belongs to this line if it lies before the line's end, or if it is the end
        // of a text with no final break, which belongs to the last line.
        if (position < end
            || (position == end && end == text.size() && !text.endsWith(u'\n') && !text.endsWith(u'\r')))
            return open.has_value() || line.has_value();
        if (line)
            open = open ? std::nullopt : line;
        start = end;
    }
    return open.has_value(); // the empty paragraph after a final line break
}

TEST(MarkdownFence, agreesWithAWalkOverEveryParagraph)
{
    const QStringList pieces {QStringLiteral("```"), QStringLiteral("````"), QStringLiteral("~~~"),
        QStringLiteral("   ```"), QStringLiteral("    ~~~"), QStringLiteral("``` a`"), QStringLiteral("text"),
        QStringLiteral("`x`"), QStringLiteral("~~~~ info"), QString(), QStringLiteral("  ")};
    // A fixed seed makes every failure repeat.
    QRandomGenerator random(7);
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int lines = random.bounded(1, 12);
        for (int i = 0; i < lines; ++i) {
            // The pieces mix valid fences, over-indented and info-string near misses, plain text
            // and blank lines.
            text += pieces[random.bounded(int(pieces.size()))];
            // About one line in five ends with CR LF.
            text += random.bounded(5) == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
        }
        // About half the texts lose their final line break.
        if (random.bounded(2))
            text.chop(1);
        for (qsizetype p = 0; p <= text.size(); ++p)
            ASSERT_EQ(MarkdownFence::isLiteral(text, p), literalByWalking(text, p))
                << "position " << p << " in "
                << QString(text).replace(u'\n', u'/').replace(u'\r', u'R').toStdString();
    }
}

TEST(MarkdownFence, longLinesAndStrayCodeUnits)
{
    // A 100000-backtick line followed by a lone surrogate inside the fence; position 50000 lies in
    // that run.
    const QString text
        = QStringLiteral("```\n") + QString(100000, u'`') + QString::fromUtf16(u"\xD800\n```\nx");
    EXPECT_TRUE(MarkdownFence::isLiteral(text, 50000));
    // The run does not close the fence, the later ``` line does, so the final x is outside.
    EXPECT_FALSE(MarkdownFence::isLiteral(text, text.size()));
}

} // namespace
