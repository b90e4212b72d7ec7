#include "private/InkFormatPool.h"

#include <gtest/gtest.h>

#include "InkAttribute.h"
#include "InkPaperElement.h"
#include "MarkdownTaskCheckboxTag.h"

namespace {

QTextCharFormat checkbox(int offset, bool checked)
{
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setProperty(
        InkAttribute::taskCheckbox, QVariant::fromValue(MarkdownTaskCheckboxTag {offset, 1, checked}));
    return format;
}

} // namespace

// Every task item of a list carries an equal checkbox tag, counted from its own block's start:
// the pool must hand them all one copy, or each block pays for its own.
TEST(InkFormatPoolTest, SharesEqualCheckboxFormatsAndKeepsUnequalOnesApart)
{
    InkFormatPool pool;
    const QTextCharFormat first = pool.shared(checkbox(3, false));
    const qsizetype afterFirst = pool.size();
    const QTextCharFormat second = pool.shared(checkbox(3, false));
    EXPECT_EQ(pool.size(), afterFirst) << "an equal checkbox format was kept twice";
    EXPECT_EQ(afterFirst, 1);
    EXPECT_EQ(first, second);

    const struct {
        int offset;
        bool checked;
    } others[] = {{3, true}, {5, false}};
    for (const auto &other : others) {
        const QTextCharFormat shared = pool.shared(checkbox(other.offset, other.checked));
        const auto tag = shared.property(InkAttribute::taskCheckbox).value<MarkdownTaskCheckboxTag>();
        EXPECT_EQ(tag.toggleOffset, other.offset);
        EXPECT_EQ(tag.checked, other.checked);
    }
    EXPECT_EQ(pool.size(), 3);
}

// A paper element is one of a kind: keeping it would only grow the pool.
TEST(InkFormatPoolTest, LeavesPaperElementFormatsOut)
{
    InkFormatPool pool;
    QTextCharFormat format;
    format.setProperty(InkAttribute::paperElement, QVariant::fromValue(InkPaperElementPointer()));
    EXPECT_EQ(pool.shared(format), format);
    EXPECT_EQ(pool.size(), 0);
}
