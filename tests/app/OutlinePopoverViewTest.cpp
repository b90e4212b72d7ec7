/*
 * Tests OutlinePopoverView through real key and mouse events. The Popover fixture builds the view
 * with two callbacks, one recording chosen slugs and one counting close requests. It then pops the
 * view up beside a fixed anchor rectangle. Keys are sent to the filter field, which takes the
 * keyboard. The tests cover placement, filtering with the clear button, wrapping arrows, Return
 * and Enter choosing without closing, and Escape closing. They also cover empty-state messages,
 * hover-selecting and click-choosing, and keeping the selected row scrolled into view in a long
 * list.
 */
#include "outline/OutlinePopoverView.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Same construction as the filter tests' helper, but the location must be given.
MarkdownHeading heading(int level, const QString &title, qsizetype location)
{
    const QString slug = title.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    return {slug + QLatin1Char('-') + QString::number(location), level, title,
        SourceRange {location, title.size() + level + 1}, slug};
}

const QList<MarkdownHeading> headings {
    heading(1, QStringLiteral("Introduction"), 0),
    heading(2, QStringLiteral("Getting started"), 15),
    heading(2, QStringLiteral("Installing"), 40),
    heading(3, QStringLiteral("From source"), 60),
};

// A shown popover that records what it was asked to do.
struct Popover {
    // Slugs passed to the choose callback, in the order rows were chosen.
    std::vector<QString> chosen;
    int closes = 0;
    // Declared after the recorded fields, so the view and its capturing callbacks are destroyed
    // before the fields they write.
    std::unique_ptr<OutlinePopoverView> view;

    explicit Popover(const QList<MarkdownHeading> &list = headings)
        : view(std::make_unique<OutlinePopoverView>(
            list, [this](const MarkdownHeading &h) { chosen.push_back(h.slug); }, [this] { ++closes; }))
    {
        // The anchor's bottom edge is at 100 + 24 = 124, which the placement test checks against.
        view->popUp(QRect(400, 100, 30, 24));
    }

    QLineEdit *field() const { return view->filterField(); }
    void key(Qt::Key key) const { QTest::keyClick(field(), key); }
    void type(const QString &text) const { QTest::keyClicks(field(), text); }
    // Counts the model's rows, i.e. the headings the current query lists.
    int rows() const { return view->list()->model()->rowCount(); }
    // Gives the row's rectangle in viewport coordinates, where mouse events are sent.
    QRect rowRect(int row) const { return view->list()->visualRect(view->list()->model()->index(row, 0)); }
};

} // namespace

TEST(OutlinePopoverView, opensBelowItsAnchorWithTheFilterFieldTakingTheKeyboard)
{
    Popover p;
    ASSERT_TRUE(p.view->isVisible());
    EXPECT_TRUE(p.view->windowFlags() & Qt::Popup);
    EXPECT_EQ(p.view->width(), OutlinePopoverView::popoverWidth);
    EXPECT_GE(p.view->y(), 124);
    // The popover is centred horizontally on the anchor, within one pixel for rounding.
    EXPECT_NEAR(p.view->geometry().center().x(), QRect(400, 100, 30, 24).center().x(), 1);
    EXPECT_EQ(p.field()->placeholderText(), QStringLiteral("Filter headings…"));
    EXPECT_EQ(p.rows(), 4);
    EXPECT_LE(p.view->list()->height(), OutlinePopoverView::maximumListHeight);
}

TEST(OutlinePopoverView, typingFiltersTheRowsAndTheClearButtonBringsThemBack)
{
    Popover p;
    auto *clear = p.view->findChild<QToolButton *>();
    ASSERT_TRUE(clear);
    EXPECT_TRUE(clear->isHidden()) << "no clear button while the query is empty";

    // Only "Installing" contains "inst" in any case.
    p.type(QStringLiteral("INST"));
    EXPECT_EQ(p.rows(), 1);
    EXPECT_EQ(p.view->filter().listed().first().title, QStringLiteral("Installing"));
    EXPECT_FALSE(clear->isHidden());

    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_TRUE(p.field()->text().isEmpty());
    EXPECT_EQ(p.rows(), 4);
    EXPECT_TRUE(clear->isHidden());
}

TEST(OutlinePopoverView, arrowKeysWrapAndReturnOrEnterChooseTheSelectedRow)
{
    Popover p;
    // Up from row 0 wraps to row 3; the following Down wraps back to 0, and the next two Downs
    // choose rows 1 and 2.
    p.key(Qt::Key_Up);
    EXPECT_EQ(p.view->filter().selectedIndex(), 3) << "Up on the first row selects the last";
    p.key(Qt::Key_Down);
    EXPECT_EQ(p.view->filter().selectedIndex(), 0) << "Down on the last row selects the first";
    p.key(Qt::Key_Down);
    p.key(Qt::Key_Return);
    p.key(Qt::Key_Down);
    p.key(Qt::Key_Enter);
    EXPECT_EQ(
        p.chosen, (std::vector<QString> {QStringLiteral("getting-started"), QStringLiteral("installing")}));
    // Choosing a row does not itself ask the popover to close.
    EXPECT_EQ(p.closes, 0);

    // Typing goes to the field, and a new query starts again at its first row.
    p.type(QStringLiteral("s"));
    EXPECT_EQ(p.field()->text(), QStringLiteral("s"));
    EXPECT_EQ(p.view->filter().selectedIndex(), 0);
    p.key(Qt::Key_Up);
    p.key(Qt::Key_Return);
    EXPECT_EQ(p.chosen.back(), QStringLiteral("from-source"));
}

TEST(OutlinePopoverView, escapeAsksToCloseWithoutChoosing)
{
    Popover p;
    p.key(Qt::Key_Down);
    // Escape closes even with a row selected, and chooses nothing.
    p.key(Qt::Key_Escape);
    EXPECT_EQ(p.closes, 1);
    EXPECT_TRUE(p.chosen.empty());
    EXPECT_TRUE(p.field()->text().isEmpty());
}

TEST(OutlinePopoverView, emptyStatesReplaceTheListAndChooseNothing)
{
    Popover none {QList<MarkdownHeading> {}};
    EXPECT_EQ(
        none.view->emptyMessage(), QStringLiteral("No Headings\nAdd # headings to navigate your document."));
    // With no headings the message replaces the list, and Return then chooses nothing.
    EXPECT_FALSE(none.view->list()->isVisible());
    none.key(Qt::Key_Down);
    none.key(Qt::Key_Return);
    EXPECT_TRUE(none.chosen.empty());

    Popover some;
    EXPECT_TRUE(some.view->emptyMessage().isEmpty());
    EXPECT_TRUE(some.view->list()->isVisible());
    some.type(QStringLiteral("zebra"));
    EXPECT_EQ(some.view->emptyMessage(), QStringLiteral("No Matching Headings"));
    EXPECT_FALSE(some.view->list()->isVisible());
    some.key(Qt::Key_Up);
    some.key(Qt::Key_Return);
    EXPECT_TRUE(some.chosen.empty());
}

TEST(OutlinePopoverView, hoveringSelectsARowAndClickingChoosesIt)
{
    Popover p;
    QWidget *viewport = p.view->list()->viewport();
    // Hovering over row 2 selects it without calling the choose callback.
    QTest::mouseMove(viewport, p.rowRect(2).center());
    EXPECT_EQ(p.view->filter().selectedIndex(), 2);
    EXPECT_TRUE(p.chosen.empty()) << "hovering only selects";

    QTest::mouseClick(viewport, Qt::LeftButton, {}, p.rowRect(3).center());
    EXPECT_EQ(p.chosen, std::vector<QString> {QStringLiteral("from-source")});
}

TEST(OutlinePopoverView, aLongOutlineScrollsTheSelectedRowIntoView)
{
    // Sixty rows overflow the list, so it is capped at its maximum height and scrolls.
    QList<MarkdownHeading> many;
    for (int i = 0; i < 60; ++i)
        many.append(heading(2, QStringLiteral("Section %1").arg(i), i * 20));
    Popover p(many);
    QWidget *viewport = p.view->list()->viewport();
    EXPECT_EQ(p.view->list()->height(), OutlinePopoverView::maximumListHeight);
    // The pointer rests over the list while the keys scroll it.
    QTest::mouseMove(viewport, viewport->rect().center());
    const int hovered = p.view->filter().selectedIndex();
    ASSERT_GT(hovered, 0);

    // hovered + 1 presses of Up reach row 0 and then wrap to row 59, far below the visible rows.
    for (int i = 0; i <= hovered; ++i)
        p.key(Qt::Key_Up);
    EXPECT_EQ(p.view->filter().selectedIndex(), 59);
    EXPECT_TRUE(viewport->rect().contains(p.rowRect(59))) << "the selected row is scrolled into view";
    p.key(Qt::Key_Down);
    // If rows scrolling under the resting pointer were hover-selected, the index would be the
    // hovered row rather than 0.
    EXPECT_EQ(p.view->filter().selectedIndex(), 0) << "rows sliding under the pointer are not hover-selected";
    EXPECT_TRUE(viewport->rect().contains(p.rowRect(0)));
}
