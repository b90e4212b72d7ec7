/*
 * Checks two InkBlockRuns functions. `changedSpan` compares a block's format ranges before and
 * after a restyle or an edit, and returns the half-open span whose look may differ, or nullopt
 * when nothing differs. `resolve` reads the ranges stored in a block's InkBlockData. It cuts them
 * into consecutive runs that cover the whole block, each run carrying the merged format of every
 * range over it and a kind (text or hidden).
 */
#include "private/InkBlockRuns.h"

#include <gtest/gtest.h>

#include "InkAttribute.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

// Two ranges made with equal start, length and spacing compare equal, so the cases can say
// "nothing changed" by handing over the same list twice.
QTextLayout::FormatRange spaced(int start, int length, qreal spacing)
{
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = length;
    range.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    range.format.setFontLetterSpacing(spacing);
    return range;
}

struct SpanCase {
    const char *name;
    QList<QTextLayout::FormatRange> before;
    QList<QTextLayout::FormatRange> after;
    // Empty in cases without typing. The cases use three numbers: at 10, 0 removed and 3 added
    // shifts later ranges by +3, while 2 removed and 0 added shifts them by -2.
    InkBlockRuns::Edit edit;
    // Half-open [start, end); spaced(30, 2, ...) changing alone gives (30, 32).
    std::optional<std::pair<int, int>> expected;
};

class ChangedSpan : public ::testing::TestWithParam<SpanCase> { };

TEST_P(ChangedSpan, covers_what_may_look_different_and_nothing_else)
{
    const SpanCase &c = GetParam();
    EXPECT_EQ(InkBlockRuns::changedSpan(c.before, c.after, c.edit), c.expected);
}

// Syntax hidden at 2..4 and 30..32 of a long paragraph.
const QList<QTextLayout::FormatRange> hidden {spaced(2, 2, -12), spaced(30, 2, -12)};

// In range_left_behind the edit inserts 3 letters at 10, so the old range at 30..32 belongs at
// 33..35. The styler left it at 30..32, so the span runs from 10 to 35. In everything_cleared both
// ranges vanish, giving 2..32.
INSTANTIATE_TEST_SUITE_P(Formats, ChangedSpan,
    ::testing::Values(SpanCase {"nothing_changed", hidden, hidden, {}, std::nullopt},
        SpanCase {"one_marker_revealed", hidden, {spaced(2, 2, -12)}, {}, std::pair(30, 32)},
        SpanCase {"one_marker_hidden", {spaced(30, 2, -12)}, hidden, {}, std::pair(2, 4)},
        SpanCase {"a_range_restyled", hidden, {spaced(2, 2, -12), spaced(30, 2, -10)}, {}, std::pair(30, 32)},
        // Text typed between the markers moves the second one along: only the typing changed.
        SpanCase {"typing_between_ranges", hidden, {spaced(2, 2, -12), spaced(33, 2, -12)}, {10, 0, 3},
            std::pair(10, 13)},
        SpanCase {"deleting_between_ranges", hidden, {spaced(2, 2, -12), spaced(28, 2, -12)}, {10, 2, 0},
            std::pair(10, 10)},
        // An edit reaching into a range changes all of it.
        SpanCase {"typing_inside_a_range", hidden, {spaced(2, 3, -12), spaced(31, 2, -12)}, {3, 0, 1},
            std::pair(2, 5)},
        // A range the edit moved but the styler did not follow yet counts as changed where it is now.
        SpanCase {"range_left_behind", hidden, {spaced(2, 2, -12), spaced(30, 2, -12)}, {10, 0, 3},
            std::pair(10, 35)},
        // Where ranges overlap the later one wins, so their order matters there.
        SpanCase {"overlapping_ranges_reordered", {spaced(2, 4, -12), spaced(4, 2, -6)},
            {spaced(4, 2, -6), spaced(2, 4, -12)}, {}, std::pair(4, 6)},
        SpanCase {"everything_cleared", hidden, {}, {}, std::pair(2, 32)}),
    [](const auto &info) { return std::string(info.param.name); });

// Ranges overlap in every way here: nested, crossing, single-letter and running past the block's
// 20 letters.
TEST(InkBlockRuns, overlapping_styles_merge_in_their_order_over_each_stretch)
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("abcdefghijklmnopqrst"));
    const QTextBlock block = document.begin();
    const auto format = [](const std::function<void(QTextCharFormat &)> &set) {
        QTextCharFormat f;
        set(f);
        return f;
    };
    const QList<QTextLayout::FormatRange> styles {
        {0, 10, format([](QTextCharFormat &f) { f.setFontWeight(QFont::Bold); })},
        {5, 10, format([](QTextCharFormat &f) { f.setForeground(Qt::red); })},
        {8, 1, format([](QTextCharFormat &f) { f.setProperty(InkAttribute::hiddenGlyph, true); })},
        // Later ranges win: blue over red where both lie.
        {3, 9, format([](QTextCharFormat &f) {
             f.setFontItalic(true);
             f.setForeground(Qt::blue);
         })},
        // Ranges reaching past the block are cut at its end.
        {17, 40, format([](QTextCharFormat &f) { f.setFontUnderline(true); })},
    };
    // The block takes ownership of the data through setUserData, so it is not deleted here.
    auto *data = new InkBlockData;
    data->style.formats = styles;
    // setUserData is not const, hence the copy of the const block.
    QTextBlock(block).setUserData(data);

    struct Expected {
        int start;
        int length;
        bool bold;
        bool italic;
        QColor color; // invalid: none of its own
        bool underline;
        InkRun::Kind kind;
    };
    const QList<Expected> expected {
        {0, 3, true, false, {}, false, InkRun::Kind::text},
        {3, 2, true, true, Qt::blue, false, InkRun::Kind::text},
        {5, 3, true, true, Qt::blue, false, InkRun::Kind::text},
        {8, 1, true, true, Qt::blue, false, InkRun::Kind::hidden},
        {9, 1, true, true, Qt::blue, false, InkRun::Kind::text},
        {10, 2, false, true, Qt::blue, false, InkRun::Kind::text},
        {12, 3, false, false, Qt::red, false, InkRun::Kind::text},
        {15, 2, false, false, {}, false, InkRun::Kind::text},
        {17, 3, false, false, {}, true, InkRun::Kind::text},
    };
    const QList<InkRun> runs = InkBlockRuns::resolve(block);
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.first().start, 0);
    // Runs must tile the block: each starts where the previous ended.
    for (qsizetype i = 1; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].start, runs[i - 1].end()) << "runs follow on without gaps";
    // The underline range 17..57 is cut at the block's end, 20.
    EXPECT_EQ(runs.last().end(), 20);
    // Neighbouring stretches that look alike may share a run.
    for (const Expected &e : expected) {
        SCOPED_TRACE(testing::Message() << "stretch at " << e.start);
        // A stretch may be merged into a larger run, so look up the run containing its start and
        // require that run to reach the stretch's end. Stretch 5..8 may live in a run 3..8, for
        // example.
        const auto run = std::find_if(
            runs.begin(), runs.end(), [&](const InkRun &r) { return r.start <= e.start && e.start < r.end(); });
        ASSERT_NE(run, runs.end());
        EXPECT_GE(run->end(), e.start + e.length);
        EXPECT_EQ(run->format.fontWeight() == QFont::Bold, e.bold);
        EXPECT_EQ(run->format.fontItalic(), e.italic);
        // A run with no foreground of its own reads as an invalid colour, matching the {} entries
        // above.
        EXPECT_EQ(
            run->format.hasProperty(QTextFormat::ForegroundBrush) ? run->format.foreground().color() : QColor(),
            e.color);
        EXPECT_EQ(run->format.fontUnderline(), e.underline);
        EXPECT_EQ(run->kind, e.kind);
    }
}

} // namespace
