/*
 * Tests how MarkdownLinePrefix handles the Return and Home keys on one line of Markdown with a
 * caret. Each case marks the caret with "|", and withCaret strips the mark and returns its
 * position. returnEdit's replacement is applied to the line, the caret is put after the inserted
 * text, and the result is compared with the expected marked line. homeTarget is checked against
 * the column the caret should jump to.
 */
#include "MarkdownLinePrefix.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// "|" marks the caret in the line; the expected line shows the caret after the edit the same way.
struct ReturnCase {
    const char *name;
    const char16_t *before;
    const char16_t *after; // nullptr: Return types a plain line break
};

std::pair<QString, int> withCaret(const char16_t *marked)
{
    QString text = QString::fromUtf16(marked);
    // Only the first "|" counts; every case here contains exactly one.
    const int caret = int(text.indexOf(u'|'));
    text.remove(caret, 1);
    return {text, caret};
}

class ReturnKey : public testing::TestWithParam<ReturnCase> { };

TEST_P(ReturnKey, continuesOrEndsTheBlock)
{
    const ReturnCase &c = GetParam();
    const auto [line, caret] = withCaret(c.before);
    const auto edit = MarkdownLinePrefix::returnEdit(line, caret);
    if (!c.after) {
        // gtest builds the message only when the expectation fails, that is, only when there is an
        // edit to print.
        EXPECT_FALSE(edit.has_value()) << qPrintable(edit->text);
        return;
    }
    ASSERT_TRUE(edit.has_value());
    QString result = line;
    // The edit replaces the range from `from` up to `to` with its text; the caret then lands right
    // after the inserted text.
    result.replace(edit->from, edit->to - edit->from, edit->text);
    result.insert(edit->from + edit->text.size(), u'|');
    EXPECT_EQ(result, QString::fromUtf16(c.after));
}

// An empty item or quote line removes its marker, leaving a bare break, except that inside a quote
// it drops one level. Numbers count up across digit widths, as 9 to 10, and a checked task
// continues unchecked.
INSTANTIATE_TEST_SUITE_P(MarkdownLinePrefix, ReturnKey,
    testing::Values(ReturnCase {"bulletKeepsItsCharacter", u"* apples|", u"* apples\n* |"},
        ReturnCase {"plusAndWideSpacing", u"+   pears|", u"+   pears\n+   |"},
        ReturnCase {"numbersCountUp", u"9. nine|", u"9. nine\n10. |"},
        ReturnCase {"parenthesisDelimiter", u"3) three|", u"3) three\n4) |"},
        ReturnCase {"checkedTaskStartsUnchecked", u"- [x] done|", u"- [x] done\n- [ ] |"},
        ReturnCase {"nestedItemKeepsIndent", u"    - inner|", u"    - inner\n    - |"},
        ReturnCase {"splitsAnItemInTheMiddle", u"- one| two", u"- one\n- | two"},
        ReturnCase {"quoteCarriesItsMarker", u"> said|", u"> said\n> |"},
        ReturnCase {"nestedQuotes", u"> > deep|", u"> > deep\n> > |"},
        ReturnCase {"listInsideQuote", u"> 1. first|", u"> 1. first\n> 2. |"},
        ReturnCase {"emptyItemEndsTheList", u"- |", u"\n|"},
        ReturnCase {"emptyTaskEndsTheList", u"- [ ] |", u"\n|"},
        ReturnCase {"emptyIndentedItem", u"  1. |", u"\n|"},
        ReturnCase {"emptyItemInQuoteKeepsTheQuote", u"> - |", u">\n> |"},
        ReturnCase {"emptyQuoteLineEndsTheQuote", u"> |", u"\n|"},
        ReturnCase {"emptyNestedQuoteDropsOneLevel", u"> > |", u">\n> |"},
        ReturnCase {"caretBeforeTheMarker", u"|- item", nullptr},
        ReturnCase {"caretInsideTheMarker", u"1|0. item", nullptr},
        ReturnCase {"plainParagraph", u"just text|", nullptr}, ReturnCase {"heading", u"## Title|", nullptr},
        ReturnCase {"loneHyphenIsStillText", u"-|", nullptr},
        ReturnCase {"hyphenWordIsNotAnItem", u"-dash|", nullptr},
        ReturnCase {"dividerIsNotAnItem", u"* * *|", nullptr},
        ReturnCase {"tenDigitNumberIsNotAnItem", u"1234567890. x|", nullptr}),
    [](const testing::TestParamInfo<ReturnCase> &info) { return std::string(info.param.name); });

struct HomeCase {
    const char *name;
    const char16_t *line; // "|" marks the caret
    int target;
};

class HomeKey : public testing::TestWithParam<HomeCase> { };

// Past the syntax, Home stops just after it; at or inside the syntax it goes to column 0.
TEST_P(HomeKey, stopsAfterTheSyntaxFirst)
{
    const auto [line, caret] = withCaret(GetParam().line);
    EXPECT_EQ(MarkdownLinePrefix::homeTarget(line, caret), GetParam().target);
}

// Targets count the whole syntax: "> 12. x" gives 6, which is 2 for "> " and 4 for "12. ", and "-
// [ ] " also gives 6.
INSTANTIATE_TEST_SUITE_P(MarkdownLinePrefix, HomeKey,
    testing::Values(HomeCase {"headingText", u"## Title|", 3},
        HomeCase {"afterHeadingMarker", u"## |Title", 0}, HomeCase {"insideHeadingMarker", u"#|# Title", 0},
        HomeCase {"bulletItem", u"- it|em", 2}, HomeCase {"taskItem", u"- [ ] buy milk|", 6},
        HomeCase {"orderedInQuote", u"> 12. x|", 6}, HomeCase {"quote", u"> words|", 2},
        HomeCase {"plainLine", u"plain|", 0}, HomeCase {"hashtagIsText", u"#tag|", 0}),
    [](const testing::TestParamInfo<HomeCase> &info) { return std::string(info.param.name); });

} // namespace
