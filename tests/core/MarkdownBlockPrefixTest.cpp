/*
 * Checks MarkdownBlockPrefix::read, which recognises a heading, quote or list marker at the start
 * of a paragraph given as a range inside a larger text. A table places each paragraph after an
 * intro line and gives the expected kind and prefix length, or no prefix at all. Further tests
 * cover a separator that lies outside the range, impossible ranges and very long paragraphs.
 */
#include "MarkdownBlockPrefix.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

using Kind = MarkdownBlockPrefix::Kind;

// When kind is empty no prefix is expected, and length goes unused.
struct PrefixCase {
    const char *name;
    const char16_t *paragraph;
    std::optional<Kind> kind;
    qsizetype length = 0; // of the prefix, separator included
};

class ReadsPrefix : public testing::TestWithParam<PrefixCase> { };

TEST_P(ReadsPrefix, atParagraphStart)
{
    const PrefixCase &c = GetParam();
    // The paragraph sits after other text, so ranges must be reported in document positions.
    const QString before = QStringLiteral("intro line\n");
    const QString paragraph = QString::fromUtf16(c.paragraph);
    const QString text = before + paragraph + QStringLiteral("\nnext");
    // The range starts after the intro line, so a result counted from the paragraph's own start
    // would fail the range and source checks.
    const auto prefix = MarkdownBlockPrefix::read(text, {before.size(), paragraph.size()});
    if (!c.kind) {
        EXPECT_FALSE(prefix.has_value());
        return;
    }
    ASSERT_TRUE(prefix.has_value());
    EXPECT_EQ(prefix->kind, *c.kind);
    EXPECT_EQ(prefix->range, (TextRange {before.size(), c.length}));
    EXPECT_EQ(prefix->source, paragraph.left(c.length));
}

// Length counts the marker plus exactly one separator: "12. x" gives 4, and "-   a" gives 2
// because only the first space belongs to the prefix. Nine digits before the mark are accepted and
// ten are not. Leading spaces or tabs mean no prefix.
INSTANTIATE_TEST_SUITE_P(MarkdownBlockPrefix, ReadsPrefix,
    testing::Values(PrefixCase {"headingLevel2", u"## Title", Kind::heading(2), 3},
        PrefixCase {"headingLevel6", u"###### deep", Kind::heading(6), 7},
        PrefixCase {"sevenHashes", u"####### x", std::nullopt},
        PrefixCase {"hashWithoutSeparator", u"#word", std::nullopt},
        PrefixCase {"headingWithTab", u"#\tx", Kind::heading(1), 2},
        PrefixCase {"quote", u"> said", Kind::quote(), 2}, PrefixCase {"hyphen", u"- item", Kind::list(), 2},
        PrefixCase {"asterisk", u"* item", Kind::list(), 2}, PrefixCase {"plus", u"+ item", Kind::list(), 2},
        PrefixCase {"hyphenThenSpacesTakesOne", u"-   a", Kind::list(), 2},
        PrefixCase {"orderedFullStop", u"12. x", Kind::list(), 4},
        PrefixCase {"orderedParenthesis", u"3) x", Kind::list(), 3},
        PrefixCase {"nineDigitsFit", u"123456789. x", Kind::list(), 11},
        PrefixCase {"tenDigitsTooLong", u"1234567890. x", std::nullopt},
        PrefixCase {"fullStopAlone", u". x", std::nullopt},
        PrefixCase {"letterBeforeFullStop", u"1a. x", std::nullopt},
        PrefixCase {"digitsWithoutMark", u"12 x", std::nullopt},
        PrefixCase {"doubleHyphen", u"-- x", std::nullopt},
        PrefixCase {"indentedMarker", u" - a", std::nullopt},
        PrefixCase {"tabIndented", u"\t- a", std::nullopt},
        PrefixCase {"markerWithoutText", u"-", std::nullopt},
        PrefixCase {"plainWords", u"Hello world", std::nullopt},
        PrefixCase {"loneSurrogate", u"\xD800 x", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MarkdownBlockPrefix, separatorMustLieInsideTheParagraph)
{
    const QString text = QStringLiteral("## x");
    // A length of 2 stops before the space, so the heading is seen only once the separator lies
    // inside the paragraph.
    EXPECT_FALSE(MarkdownBlockPrefix::read(text, {0, 2}).has_value());
    const auto prefix = MarkdownBlockPrefix::read(text, {0, 3});
    ASSERT_TRUE(prefix.has_value());
    EXPECT_EQ(prefix->kind, Kind::heading(2));
}

TEST(MarkdownBlockPrefix, impossibleParagraphGivesNone)
{
    const QString text = QStringLiteral("- item");
    // A negative start, empty or negative lengths, a start at the text's end, a range running past
    // the text, and a length that would overflow when added to the start.
    for (const TextRange paragraph : {TextRange {-1, 3}, TextRange {0, 0}, TextRange {0, -2},
             TextRange {6, 1}, TextRange {2, 10}, TextRange {1, std::numeric_limits<qsizetype>::max()}}) {
        EXPECT_FALSE(MarkdownBlockPrefix::read(text, paragraph).has_value())
            << paragraph.location << "+" << paragraph.length;
    }
    EXPECT_FALSE(MarkdownBlockPrefix::read(QString(), {0, 1}).has_value());
}

TEST(MarkdownBlockPrefix, longParagraphsReadOnlyTheirHead)
{
    // Both paragraphs are 100000 code units long; only their first characters decide the answer,
    // and a run of hashes alone is no heading.
    const QString hashes(100000, u'#');
    EXPECT_FALSE(MarkdownBlockPrefix::read(hashes, {0, hashes.size()}).has_value());
    const QString item = QStringLiteral("- ") + QString(100000, u'x');
    const auto prefix = MarkdownBlockPrefix::read(item, {0, item.size()});
    ASSERT_TRUE(prefix.has_value());
    EXPECT_EQ(prefix->source, QStringLiteral("- "));
}

} // namespace
