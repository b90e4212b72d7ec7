/*
 * Checks the hand-written scans in MarkdownLinePatterns against the regular expressions they stand
 * for. The randomized test generates 60000 short lines from characters the patterns react to and
 * picks a random start position for each. It requires every scan to equal the reference search, as
 * a whole match, as one capture group or as a length only. The second test pins concrete shapes
 * with their exact offsets as readable examples.
 */
#include "private/MarkdownLinePatterns.h"

#include <gtest/gtest.h>

#include "PaperTestSupport.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <functional>

namespace Patterns = MarkdownLinePatterns;

namespace {

// The regular expressions the scans stand for, searched in the line from a start position with
// "^" anchored there. Used as the reference the scans must agree with.
std::optional<Patterns::Match> search(
    const QString &pattern, const QString &line, qsizetype from, int group = 0)
{
    // Compiled patterns are cached by their text, since the random test searches about ten
    // patterns on every one of 60000 lines.
    static QHash<QString, QRegularExpression> compiled;
    auto found = compiled.find(pattern);
    if (found == compiled.end())
        found = compiled.insert(pattern, QRegularExpression(pattern));
    // Matching a view that starts at "from" makes "^" anchor there.
    // DontCheckSubjectStringMatchOption skips Qt's UTF-16 validity check of the subject.
    const QRegularExpressionMatch match = found->match(QStringView(line).mid(from), 0,
        QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
    if (!match.hasMatch())
        return std::nullopt;
    // capturedStart is relative to the view, so "from" is added back to give an offset in the
    // whole line.
    return Patterns::Match {from + match.capturedStart(group), match.capturedLength(group)};
}

// Some scans return only a match length, so the reference result is reduced to the same shape.
std::optional<qsizetype> lengthOf(std::optional<Patterns::Match> match)
{
    if (!match)
        return std::nullopt;
    return match->length;
}

QString randomLine(QRandomGenerator &random)
{
    // The space appears twice, so blanks come up more often. The other characters are the ones
    // that open or close headings, quotes, setext underlines, lists, tasks and fences.
    static const QString alphabet = QStringLiteral("  \t#>=-`~[]xX19.)*+a");
    QString line;
    // QRandomGenerator::bounded excludes its upper bound, so lines are 0 to 11 characters long.
    const int length = random.bounded(0, 12);
    for (int i = 0; i < length; ++i)
        line.append(alphabet[random.bounded(int(alphabet.size()))]);
    return line;
}

} // namespace

TEST(MarkdownLinePatterns, agreeWithTheRegularExpressionsOnRandomLines)
{
    // `$` must mean the line's end, never a position before a final newline: lines carry none.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 60000; ++round) {
        const QString line = randomLine(random);
        // The start ranges from 0 up to and including the line's length, so scans that begin at
        // the end of the line are exercised too.
        const qsizetype from = line.isEmpty() ? 0 : random.bounded(int(line.size()) + 1);
        SCOPED_TRACE(line.toStdString() + " from " + std::to_string(from));

        ASSERT_EQ(
            Patterns::headingPrefix(line, from), search(QStringLiteral("^#{1,6}(?:[ \\t]+|$)"), line, from));
        ASSERT_EQ(
            Patterns::headingSuffix(line, from), search(QStringLiteral("[ \\t]+#+[ \\t]*$"), line, from));
        // The setext reference is searched without "^" from 0, so it finds the first run of "=" or
        // "-" that reaches the line's end. For "  ===  " that is {2, 5}.
        ASSERT_EQ(Patterns::setextUnderline(line), search(QStringLiteral("(?:=+|-+)[ \\t]*$"), line, 0));
        ASSERT_EQ(Patterns::isSetextUnderlineLine(line),
            search(QStringLiteral("^[ \\t>]*(?:=+|-+)[ \\t]*$"), line, 0).has_value());
        ASSERT_EQ(Patterns::quotePrefix(line),
            lengthOf(search(QStringLiteral("^(?:[ \\t]*>[ \\t]?)+(?=.)"), line, 0)));
        ASSERT_EQ(Patterns::listPrefix(line, from),
            lengthOf(search(QStringLiteral("^(?:[-+*]|[0-9]{1,9}[.)])[ \\t]+"), line, from)));
        ASSERT_EQ(Patterns::taskPrefix(line, from),
            lengthOf(search(QStringLiteral("^\\[[ xX]\\][ \\t]+"), line, from)));
        ASSERT_EQ(Patterns::closingFence(line, u'`'),
            search(QStringLiteral("^(?:[ \\t]*>[ \\t]?)*[ \\t]*(`{3,}[ \\t]*)$"), line, 0, 1));
        ASSERT_EQ(Patterns::closingFence(line, u'~'),
            search(QStringLiteral("^(?:[ \\t]*>[ \\t]?)*[ \\t]*(~{3,}[ \\t]*)$"), line, 0, 1));
        // value_or(-1) maps a missing reference match to the -1 that containerPrefix's integer
        // result would be compared against.
        ASSERT_EQ(Patterns::containerPrefix(line),
            lengthOf(search(QStringLiteral("^(?:[ \\t]*>[ \\t]?)*[ \\t]*"), line, 0)).value_or(-1));
    }
}

TEST(MarkdownLinePatterns, readTheShapesTheScannerReliesOn)
{
    using Match = Patterns::Match;
    // The prefix includes the blank after the hashes, so "## Title ##" gives {0, 3}. A lone "#"
    // matches because the end of the line stands in for the blank.
    EXPECT_EQ(Patterns::headingPrefix(u"## Title ##", 0), (Match {0, 3}));
    EXPECT_EQ(Patterns::headingPrefix(u"#", 0), (Match {0, 1}));
    EXPECT_EQ(Patterns::headingPrefix(u"####### seven", 0), std::nullopt);
    EXPECT_EQ(Patterns::headingPrefix(u"#hash", 0), std::nullopt);
    EXPECT_EQ(Patterns::headingSuffix(u"## Title ##", 3), (Match {8, 3}));
    // The "#" of "C#" has no blank before it, so it is not a closing sequence.
    EXPECT_EQ(Patterns::headingSuffix(u"# C#", 2), std::nullopt);
    EXPECT_EQ(Patterns::setextUnderline(u"  ===  "), (Match {2, 5}));
    EXPECT_TRUE(Patterns::isSetextUnderlineLine(u"> ---"));
    EXPECT_FALSE(Patterns::isSetextUnderlineLine(u"next"));
    EXPECT_EQ(Patterns::quotePrefix(u"> > quote"), 4);
    EXPECT_EQ(Patterns::quotePrefix(u">"), std::nullopt);
    // The trailing lookahead needs a character after the prefix. ">" fails, while "> " falls back
    // to length 1 so that the space remains.
    EXPECT_EQ(Patterns::quotePrefix(u"> "), 1);
    // Ten digits exceed the limit of 9. "123456789) " is 9 digits, the ")" and a space, giving 11.
    EXPECT_EQ(Patterns::listPrefix(u"1234567890. ten digits", 0), std::nullopt);
    EXPECT_EQ(Patterns::listPrefix(u"123456789) nine", 0), 11);
    EXPECT_EQ(Patterns::taskPrefix(u"- [X] done", 2), 4);
    EXPECT_EQ(Patterns::closingFence(u"> ````  ", u'`'), (Match {2, 6}));
    // Here "> " counts 2 and "\t> " counts 3, so the container prefix is 5 characters long.
    EXPECT_EQ(Patterns::containerPrefix(u"> \t> | a |"), 5);
}
