/*
 * Tests OutlineFilter against five fixed headings at levels 2, 3, 3, 2 and 4. A parameterized
 * suite checks which titles a query lists. Matching ignores case and whitespace around the query,
 * and keeps inner spaces. Case folding is full, so ß matches SS, but accents still count. Other
 * tests check that the selection wraps within the listed rows and returns to the first row on a
 * new query. They also check that out-of-range indices are ignored, that empty states are
 * reported, and that indentation is measured from the shallowest listed level.
 */
#include "outline/OutlineFilter.h"

#include <gtest/gtest.h>

namespace {

// The first field joins the slug and the location, e.g. "design-60". The range length is the title
// size plus level plus one: "Design" at level 2 spans 6 + 2 + 1 = 9, the length of "## Design".
MarkdownHeading heading(int level, const QString &title, qsizetype location = 0)
{
    // Only lowercases and turns spaces into hyphens, so "Prior art" becomes "prior-art" and
    // non-ASCII letters stay as they are.
    const QString slug = title.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    return {slug + QLatin1Char('-') + QString::number(location), level, title,
        SourceRange {location, title.size() + level + 1}, slug};
}

// The levels skip from 2 to 4 at the last heading, and each heading sits at its own location.
const QList<MarkdownHeading> sample {
    heading(2, QStringLiteral("Introduction"), 0),
    heading(3, QStringLiteral("Background"), 20),
    heading(3, QStringLiteral("Prior art"), 40),
    heading(2, QStringLiteral("Design"), 60),
    heading(4, QStringLiteral("Über Größe"), 80),
};

// Reduces headings to their titles so expected results can be written as plain string lists.
QStringList titles(const QList<MarkdownHeading> &headings)
{
    QStringList result;
    for (const MarkdownHeading &h : headings)
        result.append(h.title);
    return result;
}

// The name becomes the generated test name through the lambda at the end of the instantiation.
struct FilterCase {
    const char *name;
    QString query;
    QStringList listed;
};

class OutlineFilterQuery : public testing::TestWithParam<FilterCase> { };

} // namespace

TEST_P(OutlineFilterQuery, listsTheHeadingsWhoseTitleContainsTheQuery)
{
    OutlineFilter filter(sample);
    filter.setQuery(GetParam().query);
    EXPECT_EQ(titles(filter.listed()), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutlineFilterQuery,
    testing::Values(FilterCase {"empty", QString(), titles(sample)},
        FilterCase {"onlyWhiteSpace", QStringLiteral(" \t\n "), titles(sample)},
        FilterCase {"upperCaseFindsMixedCase", QStringLiteral("INTRO"), {QStringLiteral("Introduction")}},
        FilterCase {"middleOfTitle", QStringLiteral("sign"), {QStringLiteral("Design")}},
        FilterCase {"severalMatches", QStringLiteral("R"),
            {QStringLiteral("Introduction"), QStringLiteral("Background"), QStringLiteral("Prior art"),
                QStringLiteral("Über Größe")}},
        FilterCase {"surroundingSpaceIgnored", QStringLiteral("  prior  "), {QStringLiteral("Prior art")}},
        FilterCase {"innerSpaceKept", QStringLiteral("r a"), {QStringLiteral("Prior art")}},
        FilterCase {"nonAsciiIgnoresCase", QStringLiteral("über GRÖ"), {QStringLiteral("Über Größe")}},
        FilterCase {"sharpSFoldsToDoubleS", QStringLiteral("GRÖSSE"), {QStringLiteral("Über Größe")}},
        FilterCase {"accentsStillCount", QStringLiteral("uber"), {}},
        FilterCase {"noMatch", QStringLiteral("zebra"), {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(OutlineFilter, arrowKeysWrapRoundTheListedRows)
{
    OutlineFilter filter(sample);
    ASSERT_EQ(filter.selectedIndex(), 0);
    // With five rows, Up from index 0 wraps to index 4, and two more Downs after wrapping back
    // reach index 2.
    filter.selectPrevious();
    EXPECT_EQ(filter.selectedIndex(), 4) << "Up on the first row selects the last";
    filter.selectNext();
    EXPECT_EQ(filter.selectedIndex(), 0) << "Down on the last row selects the first";
    filter.selectNext();
    filter.selectNext();
    EXPECT_EQ(filter.selectedHeading()->title, QStringLiteral("Prior art"));

    // The wrap follows the filtered list, not all headings.
    filter.setQuery(QStringLiteral("a"));
    ASSERT_EQ(
        titles(filter.listed()), QStringList({QStringLiteral("Background"), QStringLiteral("Prior art")}));
    // The new query put the selection back on row 0, so Up wraps to the last of the two listed
    // rows.
    filter.selectPrevious();
    EXPECT_EQ(filter.selectedHeading()->title, QStringLiteral("Prior art"));
    filter.selectNext();
    EXPECT_EQ(filter.selectedHeading()->title, QStringLiteral("Background"));
}

TEST(OutlineFilter, changingTheQuerySelectsTheFirstRowAgain)
{
    OutlineFilter filter(sample);
    filter.select(3);
    ASSERT_EQ(filter.selectedIndex(), 3);
    // "i" still lists "Design", yet the selection goes to row 0 rather than following the
    // previously selected heading.
    filter.setQuery(QStringLiteral("i"));
    EXPECT_EQ(filter.selectedIndex(), 0);
    EXPECT_EQ(filter.selectedHeading()->title, QStringLiteral("Introduction"));
}

TEST(OutlineFilter, hoveringOutsideTheListKeepsTheSelection)
{
    OutlineFilter filter(sample);
    filter.select(2);
    // Both 5 (one past the last of five rows) and -1 fall outside the list and leave the selection
    // unchanged.
    filter.select(5);
    filter.select(-1);
    EXPECT_EQ(filter.selectedIndex(), 2);
}

TEST(OutlineFilter, anEmptyListHasNothingToSelectOrChoose)
{
    OutlineFilter none;
    none.selectNext();
    none.selectPrevious();
    // The index stays 0 with no rows, so callers must test selectedHeading rather than the index.
    EXPECT_EQ(none.selectedIndex(), 0);
    EXPECT_FALSE(none.selectedHeading());
    EXPECT_EQ(none.emptyState(), OutlineFilter::EmptyState::noHeadings);

    OutlineFilter filtered(sample);
    filtered.setQuery(QStringLiteral("zebra"));
    filtered.selectNext();
    EXPECT_FALSE(filtered.selectedHeading());
    EXPECT_EQ(filtered.emptyState(), OutlineFilter::EmptyState::noMatchingHeadings);

    filtered.setQuery(QString());
    EXPECT_EQ(filtered.emptyState(), OutlineFilter::EmptyState::none);
    EXPECT_EQ(filtered.selectedHeading(), sample.first());
}

TEST(OutlineFilter, rowsAreIndentedFromTheShallowestListedLevel)
{
    OutlineFilter filter(sample);
    EXPECT_EQ(filter.minimumLevel(), 2);
    // Each level below the minimum adds 12 to a base of 10: level 4 with minimum 2 gives 10 + 2 ×
    // 12 = 34.
    EXPECT_EQ(filter.indentation(2), 10);
    EXPECT_EQ(filter.indentation(3), 22);
    EXPECT_EQ(filter.indentation(4), 34);
    EXPECT_EQ(filter.indentation(1), 10) << "never less than the base padding";

    // With the level-2 headings filtered out, the level-3 ones move flush left.
    filter.setQuery(QStringLiteral("a"));
    EXPECT_EQ(filter.minimumLevel(), 3);
    EXPECT_EQ(filter.indentation(3), 10);

    filter.setQuery(QStringLiteral("zebra"));
    // With no rows listed, the minimum level falls back to 1.
    EXPECT_EQ(filter.minimumLevel(), 1);
}
