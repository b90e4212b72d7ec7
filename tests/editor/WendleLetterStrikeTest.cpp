/*
 * Tests WendleLetterStrike, an overlay on a text view's viewport that animates a struck letter
 * flying in and landing on the character just inserted. Table-driven cases check letter(), which
 * picks the grapheme to strike from the inserted text and the typed and composing flags, and
 * characterRange(), which widens a position to the whole composed character. The fixture builds a
 * QTextEdit in a 20 px monospace font and gives the overlay a clock that returns the fixture's
 * `time` in seconds. A test moves the animation forward by adding to `time` and rendering, with no
 * waiting. inkBounds and inkColour render only the overlay and measure its painted pixels. waitFor
 * runs the event loop, because showAfterInsertion starts its strike only after the insertion has
 * been handled.
 */
#include "WendleLetterStrike.h"

#include <gtest/gtest.h>

#include "InkLayoutManager.h"
#include "InkTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// One row of the letter() table: the inserted text, whether it was typed, whether it came from a
// committed input-method composition, and the letter expected to strike, or nullopt for none.
struct LetterCase {
    const char *name;
    QString inserted;
    bool typing;
    bool composing;
    std::optional<QString> expected;
};

// Lets gtest name each parameter by its case name instead of dumping its fields.
void PrintTo(const LetterCase &c, std::ostream *out)
{
    *out << c.name;
}

class LetterChoiceTest : public ::testing::TestWithParam<LetterCase> { };

TEST_P(LetterChoiceTest, choosesTheLetterToStrike)
{
    const LetterCase &c = GetParam();
    EXPECT_EQ(WendleLetterStrike::letter(c.inserted, c.typing, c.composing), c.expected);
}

// Typed single graphemes strike whole. Pasted text, whitespace of any kind, empty text and typed
// multi-letter text strike nothing. A composition strikes its last grapheme unless that grapheme
// is whitespace.
INSTANTIATE_TEST_SUITE_P(WendleLetterStrike, LetterChoiceTest,
    ::testing::Values(LetterCase {"a typed letter strikes", "a", true, false, QStringLiteral("a")},
        LetterCase {"a pasted letter does not", "a", false, false, std::nullopt},
        LetterCase {"a space does not", " ", true, false, std::nullopt},
        LetterCase {"a tab does not", "\t", true, false, std::nullopt},
        LetterCase {"a line break does not", "\n", true, false, std::nullopt},
        LetterCase {"a carriage return and line feed does not", "\r\n", true, false, std::nullopt},
        LetterCase {"a no-break space does not", QString(QChar(0x00A0)), true, false, std::nullopt},
        LetterCase {"an ideographic space does not", QString(QChar(0x3000)), false, true, std::nullopt},
        LetterCase {"nothing inserted does not", "", true, false, std::nullopt},
        LetterCase {"a typed completion of two letters does not", "ab", true, false, std::nullopt},
        LetterCase {"a committed composition strikes its last letter", QString::fromUtf8("日本"), false, true,
            QString::fromUtf8("本")},
        LetterCase {"a committed composition ending in a space does not", "ka ", true, true, std::nullopt},
        LetterCase {"an emoji strikes whole", QString::fromUtf8("😀"), true, false, QString::fromUtf8("😀")},
        LetterCase {"a flag of two regional indicators strikes whole", QString::fromUtf8("🇫🇷"), true, false,
            QString::fromUtf8("🇫🇷")},
        LetterCase {"a letter with a combining mark strikes whole", QString::fromUtf8("e\u0301"), true, false,
            QString::fromUtf8("e\u0301")},
        LetterCase {"a composition ending in an emoji strikes the emoji", QString::fromUtf8("ok👍🏽"),
            false, true, QString::fromUtf8("👍🏽")}));

TEST(WendleLetterStrike, characterRangeCoversTheWholeComposedCharacter)
{
    // In UTF-16 the text is a at 0, the emoji's surrogate pair at 1 and 2, e at 3 with its
    // combining acute at 4, and b at 5, for a length of 6.
    const QString text = QString::fromUtf8("a😀e\u0301b");
    using Range = std::pair<qsizetype, qsizetype>;
    EXPECT_EQ(WendleLetterStrike::characterRange(text, 0), Range(0, 1));
    EXPECT_EQ(WendleLetterStrike::characterRange(text, 1), Range(1, 3));
    EXPECT_EQ(WendleLetterStrike::characterRange(text, 2), Range(1, 3)); // low surrogate
    EXPECT_EQ(WendleLetterStrike::characterRange(text, 4), Range(3, 5)); // the combining mark
    EXPECT_EQ(WendleLetterStrike::characterRange(text, 5), Range(5, 6));
    // At the end of the text the range is empty at that position, and a negative position comes
    // back unchanged.
    EXPECT_EQ(WendleLetterStrike::characterRange(text, 6), Range(6, 6));
    EXPECT_EQ(WendleLetterStrike::characterRange(text, -1), Range(-1, -1));
}

// The painted ink of the overlay alone, on a transparent image.
QRect inkBounds(WendleLetterStrike &overlay)
{
    QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Empty render flags leave out the window background and any children, so only the overlay's
    // own painting reaches the image.
    overlay.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Pixels with an alpha of 8 or less out of 255 are skipped, so faint antialiasing does
            // not widen the box.
            if (qAlpha(line[x]) > 8)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The average colour of the painted ink, undoing the premultiplied alpha.
QColor inkColour(WendleLetterStrike &overlay)
{
    // A non-premultiplied format makes pixelColor return the true colour of partly transparent
    // pixels.
    QImage image(overlay.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    overlay.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    double red = 0, green = 0, blue = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Only pixels above alpha 64 are averaged, so the result reflects solid ink rather
            // than pale edges.
            if (pixel.alpha() > 64) {
                red += pixel.red();
                green += pixel.green();
                blue += pixel.blue();
                ++count;
            }
        }
    }
    // With no qualifying pixel the result is an invalid QColor.
    return count ? QColor(int(red / count), int(green / count), int(blue / count)) : QColor();
}

// A letter struck in a 40 px heading inked red.
void expectStruckInTheHeadingLook(WendleLetterStrike &overlay)
{
    const QRect ink = inkBounds(overlay);
    ASSERT_FALSE(ink.isNull());
    // Taller than 20 px rules out the 20 px base font, and strong red with little green shows the
    // heading's (200, 0, 0) foreground rather than black.
    EXPECT_GT(ink.height(), 20) << "drawn in the 40 px heading font";
    const QColor colour = inkColour(overlay);
    EXPECT_GT(colour.red(), 150);
    EXPECT_LT(colour.green(), 30);
}

bool waitFor(const std::function<bool()> &condition, int milliseconds = 2000)
{
    QElapsedTimer timer;
    timer.start();
    // Polls every 5 ms while processing events, and returns false after the timeout so that an
    // ASSERT fails instead of hanging.
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QTest::qWait(5);
    }
    return true;
}

class WendleLetterStrikeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<QTextEdit>();
        view->setAcceptRichText(false);
        view->resize(480, 320);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(20);
        view->document()->setDefaultFont(font);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // The overlay is a child of the viewport, so the view deletes it. Its clock reads `time`,
        // so for example `time += 0.2` moves every strike 200 ms along.
        overlay = new WendleLetterStrike(view->viewport(), [this] { return time; });
    }

    QFont font() const { return view->document()->defaultFont(); }

    // Types `text` at the end and asks for a strike of its last character, as the text view does.
    void typeAndStrike(const QString &text)
    {
        QTextCursor cursor(view->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
        view->setTextCursor(cursor);
        // A strike is requested only when letter() picks one for typed, uncomposed text, the same
        // check the text view makes.
        if (const auto letter = WendleLetterStrike::letter(text, true, false))
            overlay->showAfterInsertion(*letter, view.get());
    }

    // The character's box on the viewport, from the view's own caret rectangles.
    QRect characterBox(int position) const
    {
        QTextCursor cursor(view->document());
        cursor.setPosition(position);
        // The box runs from the caret before the character to the caret after it, with its height
        // taken from the first caret.
        const QRect left = view->cursorRect(cursor);
        cursor.setPosition(position + 1);
        const QRect right = view->cursorRect(cursor);
        return QRect(QPoint(left.left(), left.top()), QPoint(right.left(), left.bottom()));
    }

    double time = 50;
    std::unique_ptr<QTextEdit> view;
    WendleLetterStrike *overlay = nullptr;
};

TEST_F(WendleLetterStrikeTest, coversTheViewportAndTakesNoMouseEvents)
{
    EXPECT_EQ(overlay->geometry(), view->viewport()->rect());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    // After the resize is processed, the overlay must again cover the whole viewport.
    view->resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(overlay->geometry(), view->viewport()->rect());
}

TEST_F(WendleLetterStrikeTest, runsOneTimerOnlyWhileAStrikeLives)
{
    EXPECT_FALSE(overlay->isAnimating());
    ASSERT_TRUE(overlay->strike("a", font(), Qt::black, QPointF(20, 40)));
    // "a" starts at 50.0 and "b" at 50.2. At 50.5 only one strike is left, so a strike lives
    // longer than 0.3 s and at most 0.5 s. At 50.7 "b" is 0.5 s old and gone as well.
    time += 0.2;
    ASSERT_TRUE(overlay->strike("b", font(), Qt::black, QPointF(40, 40)));
    EXPECT_TRUE(overlay->isAnimating());
    EXPECT_EQ(overlay->liveStrikeCount(), 2);

    time += 0.3; // the first is 0.5 s old, the second 0.3 s
    ASSERT_TRUE(waitFor([&] { return overlay->liveStrikeCount() == 1; }));
    EXPECT_TRUE(overlay->isAnimating());

    time += 0.2;
    ASSERT_TRUE(waitFor([&] { return overlay->liveStrikeCount() == 0; }));
    EXPECT_FALSE(overlay->isAnimating());
    EXPECT_TRUE(inkBounds(*overlay).isNull());

    // The next strike starts the timer again.
    ASSERT_TRUE(overlay->strike("c", font(), Qt::black, QPointF(20, 40)));
    EXPECT_TRUE(overlay->isAnimating());
}

TEST_F(WendleLetterStrikeTest, theTwentyFifthStrikeRemovesTheOldestAtOnce)
{
    // The first strike is at x 20 and the next 24 are at x 300. The 25th strike in all drops the
    // first one at once, so 24 stay live and no ink may lie left of x 250.
    ASSERT_TRUE(overlay->strike("W", font(), Qt::black, QPointF(20, 200)));
    for (int i = 0; i < 24; ++i)
        ASSERT_TRUE(overlay->strike("W", font(), Qt::black, QPointF(300, 200)));
    EXPECT_EQ(overlay->liveStrikeCount(), 24);

    time += 0.2; // every strike has landed and shows
    const QRect ink = inkBounds(*overlay);
    EXPECT_FALSE(ink.isNull());
    EXPECT_GT(ink.left(), 250) << "the first strike was still drawn";
}

TEST_F(WendleLetterStrikeTest, startsNothingOutsideTheViewportOrWhileHidden)
{
    // A point 3 px below the viewport, a negative x, empty text and a hidden view each return
    // false and start nothing.
    EXPECT_FALSE(overlay->strike("a", font(), Qt::black, QPointF(20, view->viewport()->height() + 3)));
    EXPECT_FALSE(overlay->strike("a", font(), Qt::black, QPointF(-4, 40)));
    EXPECT_FALSE(overlay->strike("", font(), Qt::black, QPointF(20, 40)));
    view->hide();
    EXPECT_FALSE(overlay->strike("a", font(), Qt::black, QPointF(20, 40)));
    EXPECT_EQ(overlay->liveStrikeCount(), 0);
    EXPECT_FALSE(overlay->isAnimating());
}

TEST_F(WendleLetterStrikeTest, dropsItsStrikesWhenTheViewIsHidden)
{
    ASSERT_TRUE(overlay->strike("a", font(), Qt::black, QPointF(20, 40)));
    view->hide();
    // Hiding the view makes the overlay drop its strikes and stop its timer, and waitFor gives the
    // event loop time for that to happen.
    ASSERT_TRUE(waitFor([&] { return !overlay->isAnimating(); }));
    EXPECT_EQ(overlay->liveStrikeCount(), 0);
}

TEST_F(WendleLetterStrikeTest, clearRemovesEveryStrikeAndStopsTheTimer)
{
    overlay->strike("a", font(), Qt::black, QPointF(20, 40));
    overlay->strike("b", font(), Qt::black, QPointF(40, 40));
    // Unlike hiding, clear() takes effect at once, with no event processing.
    overlay->clear();
    EXPECT_EQ(overlay->liveStrikeCount(), 0);
    EXPECT_FALSE(overlay->isAnimating());
    EXPECT_TRUE(inkBounds(*overlay).isNull());
}

// Where the letter's ink is drawn during the flight and once landed, for each direction.
struct FlightCase {
    const char *name;
    LetterStrikeDirection direction;
    bool reduceMotion;
    // +1 means the flying letter is below where it lands, -1 above it, and 0 means it does not
    // move.
    int expectedSign; // of (flight centre - landed centre), y down
};

void PrintTo(const FlightCase &c, std::ostream *out)
{
    *out << c.name;
}

class WendleLetterStrikeFlightTest : public WendleLetterStrikeTest,
                                     public ::testing::WithParamInterface<FlightCase> { };

TEST_P(WendleLetterStrikeFlightTest, fliesInFromTheChosenSide)
{
    const FlightCase &c = GetParam();
    overlay->setDirection(c.direction);
    overlay->setReduceMotion(c.reduceMotion);
    ASSERT_TRUE(overlay->strike("H", font(), QColor(20, 20, 20, 90), QPointF(100, 150)));

    time += 0.08; // halfway through the flight
    const QRect flying = inkBounds(*overlay);
    time += 0.12; // landed, after the squash
    const QRect landed = inkBounds(*overlay);
    ASSERT_FALSE(flying.isNull());
    ASSERT_FALSE(landed.isNull());

    // A moving letter must shift more than 10 px in the expected direction. With reduced motion,
    // both the shift and the height difference stay within 1 px.
    const double shift = flying.center().y() - landed.center().y();
    if (c.expectedSign == 0) {
        EXPECT_LE(std::abs(shift), 1.0);
        EXPECT_LE(std::abs(flying.height() - landed.height()), 1);
    } else {
        EXPECT_GT(shift * c.expectedSign, 10.0) << "shift " << shift;
        EXPECT_GT(flying.height(), landed.height()) << "the flying letter is enlarged";
    }
    // The landed letter sits on its baseline, centred over its advance.
    const QFontMetricsF metrics(font(), overlay);
    // The strike point is the left end of the baseline: the landed ink is centred at 100 plus half
    // the advance of "H", and its bottom sits at y 150.
    EXPECT_NEAR(landed.center().x(), 100 + metrics.horizontalAdvance("H") / 2, 2);
    EXPECT_NEAR(landed.bottom(), 150, 2);
}

INSTANTIATE_TEST_SUITE_P(WendleLetterStrike, WendleLetterStrikeFlightTest,
    ::testing::Values(FlightCase {"from below", LetterStrikeDirection::below, false, 1},
        FlightCase {"from above", LetterStrikeDirection::above, false, -1},
        FlightCase {"reduced motion stays in place", LetterStrikeDirection::above, true, 0}));

TEST_F(WendleLetterStrikeTest, aRepaintOfSeveralRectanglesDrawsTheLetterAsAWholeRepaintDoes)
{
    // Halfway through its flight from below, as a key repaints the typed line and the capsule's
    // bands: one rectangle holds the letter where it is now, one lies on the rest of its flight.
    overlay->setDirection(LetterStrikeDirection::below);
    ASSERT_TRUE(overlay->strike("W", font(), QColor(20, 20, 20, 200), QPointF(100, 150)));
    time += 0.08;
    const auto render = [&](const QRegion &region) {
        QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // `render` puts the region's top-left corner at the offset given.
        overlay->render(&image, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
        return image;
    };
    const QImage whole = render(QRegion());
    const QRect ink = inkBounds(*overlay);
    ASSERT_FALSE(ink.isNull());
    // Three separate rectangles: the ink padded by 3 px, a 30 by 6 band 12 px above the ink, and a
    // 12 px square in the corner away from the letter.
    const QRegion region
        = QRegion(ink.adjusted(-3, -3, 3, 3)) + QRegion(90, ink.top() - 12, 30, 6) + QRegion(0, 0, 12, 12);
    ASSERT_EQ(region.rectCount(), 3);
    const QImage parts = render(region);
    int inked = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            // Inside the region every pixel must equal the full render, and outside it every pixel
            // must stay fully transparent.
            const QRgb expected = region.contains(QPoint(x, y)) ? whole.pixel(x, y) : 0;
            ASSERT_EQ(parts.pixel(x, y), expected) << x << "," << y;
            inked += qAlpha(expected) > 0;
        }
    // At least 50 inked pixels must be compared, so the check cannot pass on an empty letter.
    EXPECT_GT(inked, 50);
}

TEST_F(WendleLetterStrikeTest, aFadedLetterKeepsItsDarkerOutline)
{
    // Faded, the outline is laid over the fill, so where they meet the ink is denser than
    // inside the letter: the struck letter keeps a visible edge.
    QFont big(QStringLiteral("DejaVu Serif"));
    big.setPixelSize(40);
    big.setBold(true);
    // A large bold serif letter gives enough pixels to tell the outline from the fill.
    ASSERT_TRUE(overlay->strike("W", big, QColor(160, 20, 20), QPointF(100, 150)));
    time += 0.14; // nearly landed, at about half opacity
    QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    overlay->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    std::vector<int> alphas;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const int alpha = qAlpha(image.pixel(x, y)); alpha > 8)
                alphas.push_back(alpha);
    ASSERT_GT(alphas.size(), 200u);
    std::sort(alphas.begin(), alphas.end());
    // The median alpha stands for the fill, and the densest pixel, at least 40 higher, is where
    // the outline lies over it.
    const int inside = alphas[alphas.size() / 2];
    EXPECT_LT(inside, 160) << "the letter is faded";
    EXPECT_GE(alphas.back(), inside + 40) << "the outline over the fill is denser than the fill";
}

TEST_F(WendleLetterStrikeTest, theSameLetterStruckInAnotherInkTakesThatInk)
{
    QFont big = font();
    big.setPixelSize(40);
    // Red, then blue, then red again: the third round shows that each strike takes its own ink
    // rather than keeping the ink of an earlier strike of the same letter.
    for (const QColor &ink : {QColor(200, 0, 0), QColor(0, 0, 200), QColor(200, 0, 0)}) {
        // Clearing first means only the current strike's ink is averaged.
        overlay->clear();
        ASSERT_TRUE(overlay->strike("g", big, ink, QPointF(100, 150)));
        time += 0.2;
        const QColor colour = inkColour(*overlay);
        EXPECT_NEAR(colour.red(), ink.red(), 40) << ink.name().toStdString();
        EXPECT_NEAR(colour.blue(), ink.blue(), 40) << ink.name().toStdString();
    }
}

TEST_F(WendleLetterStrikeTest, aTypedLetterLandsOnTheRealLetter)
{
    view->setPlainText("Some text\nand a line ");
    typeAndStrike("Q");
    EXPECT_EQ(overlay->liveStrikeCount(), 0) << "the strike waits until the insertion is handled";
    ASSERT_TRUE(waitFor([&] { return overlay->liveStrikeCount() == 1; }));

    time += 0.2;
    const QRect ink = inkBounds(*overlay);
    // characterCount includes the final paragraph separator, so count minus 2 is the position of
    // the typed "Q".
    const QRect box = characterBox(view->document()->characterCount() - 2);
    ASSERT_FALSE(ink.isNull());
    // The landed ink must lie inside the character's box, allowing 2 px on each side.
    EXPECT_TRUE(box.adjusted(-2, -2, 2, 2).contains(ink))
        << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height() << " box "
        << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
}

TEST_F(WendleLetterStrikeTest, aStrikeFollowsItsLetterWhenThePaperScrolls)
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    view->setPlainText(text);
    view->verticalScrollBar()->setValue(200);
    // With the view scrolled to 200, y 150 falls on a visible line, and "Z" is inserted at that
    // line's start.
    QTextCursor cursor = view->cursorForPosition(QPoint(10, 150));
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.insertText("Z");
    view->setTextCursor(cursor);
    // The scroll position must stay where it was, or the before and after measurements would not
    // compare.
    ASSERT_EQ(view->verticalScrollBar()->value(), 200);
    overlay->showAfterInsertion("Z", view.get());
    ASSERT_TRUE(waitFor([&] { return overlay->liveStrikeCount() == 1; }));
    time += 0.2;
    const QRect before = inkBounds(*overlay);
    ASSERT_FALSE(before.isNull());

    view->verticalScrollBar()->setValue(240);
    QApplication::processEvents();
    EXPECT_EQ(overlay->geometry(), view->viewport()->rect());
    // Scrolling 40 px further must move the landed ink up by exactly 40 px, while the overlay
    // still covers the viewport.
    EXPECT_EQ(inkBounds(*overlay), before.translated(0, -40));
}

TEST_F(WendleLetterStrikeTest, strikesAWholeEmojiTypedAsOneCharacter)
{
    view->setPlainText("smile ");
    // The emoji is two UTF-16 units but one grapheme, and letter() still picks it, so a strike
    // must start.
    typeAndStrike(QString::fromUtf8("😀"));
    EXPECT_TRUE(waitFor([&] { return overlay->liveStrikeCount() == 1; }));
}

TEST_F(WendleLetterStrikeTest, usesTheLayoutsStylingForTheStruckLetter)
{
    view->setPlainText("# Heading");
    // Markdown styling lives in the block layout's formats, not in the document.
    QTextBlock block = view->document()->firstBlock();
    QTextLayout::FormatRange heading;
    heading.start = 0;
    heading.length = block.length();
    QFont big = font();
    big.setPixelSize(40);
    heading.format.setFont(big);
    heading.format.setForeground(QColor(200, 0, 0));
    block.layout()->setFormats({heading});
    // Marking the block dirty makes the document lay it out again with the formats just set on its
    // layout, the same way a syntax highlighter applies its styling.
    view->document()->markContentsDirty(block.position(), block.length());
    view->moveCursor(QTextCursor::End);
    // The caret is after the final "g" of "Heading", so the letter passed matches the character
    // before the caret.
    overlay->showAfterInsertion("g", view.get());
    ASSERT_TRUE(waitFor([&] { return overlay->liveStrikeCount() == 1; }));

    time += 0.2;
    expectStruckInTheHeadingLook(*overlay);
}

// The ink layout hands its block layouts only what places letters: the colour of the paper
// styling must still reach the strike.
TEST_F(WendleLetterStrikeTest, usesThePaperStylingOfTheInkLayout)
{
    InkTextView paper;
    paper.resize(480, 320);
    paper.document()->setDefaultFont(font());
    paper.setPlainText("# Heading");
    paper.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&paper));
    QTextLayout::FormatRange heading;
    heading.start = 0;
    // The range stops before the block's paragraph separator.
    heading.length = paper.document()->firstBlock().length() - 1;
    QFont big = font();
    big.setPixelSize(40);
    heading.format.setFont(big);
    heading.format.setForeground(QColor(200, 0, 0));
    InkBlockStyle style;
    style.formats = {heading};
    paper.inkLayout()->setBlockStyle(paper.document()->firstBlock(), style);
    auto *strike = new WendleLetterStrike(paper.viewport(), [this] { return time; });
    paper.moveCursor(QTextCursor::End);
    strike->showAfterInsertion("g", &paper);
    ASSERT_TRUE(waitFor([&] { return strike->liveStrikeCount() == 1; }));

    time += 0.2;
    expectStruckInTheHeadingLook(*strike);
}

TEST_F(WendleLetterStrikeTest, aHiddenSyntaxCharacterNeverStrikes)
{
    view->setPlainText("#");
    // Hidden syntax takes no width: letter spacing of minus its own advance.
    QTextBlock block = view->document()->firstBlock();
    QTextLayout::FormatRange hidden;
    hidden.start = 0;
    hidden.length = 1;
    QFont collapsed = font();
    collapsed.setLetterSpacing(
        QFont::AbsoluteSpacing, -QFontMetricsF(font(), view->viewport()).horizontalAdvance('#'));
    hidden.format.setFont(collapsed);
    block.layout()->setFormats({hidden});
    view->document()->markContentsDirty(block.position(), block.length());
    view->moveCursor(QTextCursor::End);

    overlay->showAfterInsertion("#", view.get());
    // The wait gives a deferred strike time to appear if one had been started.
    QTest::qWait(20);
    EXPECT_EQ(overlay->liveStrikeCount(), 0);
}

TEST_F(WendleLetterStrikeTest, strikesNothingWhenTheInsertionCannotBeFound)
{
    view->setPlainText("abc");

    // The caret is at the start.
    view->moveCursor(QTextCursor::Start);
    // With the caret at the start there is no character before it to match.
    overlay->showAfterInsertion("a", view.get());

    // The character before the caret is a paragraph break.
    view->setPlainText("abc\n");
    view->moveCursor(QTextCursor::End);
    overlay->showAfterInsertion("c", view.get());

    // The text changed before the strike was measured.
    view->setPlainText("abc");
    view->moveCursor(QTextCursor::End);
    overlay->showAfterInsertion("c", view.get());
    // The text changes to end in "x" before the strike is measured, so the "c" it was asked for is
    // no longer there.
    view->setPlainText("abx");

    QTest::qWait(20);
    EXPECT_EQ(overlay->liveStrikeCount(), 0);
    EXPECT_FALSE(overlay->isAnimating());
}

TEST_F(WendleLetterStrikeTest, strikesNothingWhenTheTextViewIsGoneBeforeItIsMeasured)
{
    auto *cell = new QTextEdit(view->viewport());
    cell->setPlainText("x");
    cell->moveCursor(QTextCursor::End);
    cell->show();
    overlay->showAfterInsertion("x", cell);
    // Deleting the editor before the deferred measurement must leave the overlay with no strike.
    delete cell;
    QTest::qWait(20);
    EXPECT_EQ(overlay->liveStrikeCount(), 0);
}

TEST_F(WendleLetterStrikeTest, aStrikeInACellEditorIsPlacedOverThePaper)
{
    // A small editor over the paper, as the table cell editor is: the strike must land on the
    // cell's letter in the paper's coordinates and not be clipped to the cell.
    auto *cell = new QTextEdit(view->viewport());
    cell->setFrameStyle(QFrame::NoFrame);
    cell->document()->setDefaultFont(font());
    // The cell lies at (120, 80) on the paper's viewport and is 160 by 36 px.
    cell->setGeometry(120, 80, 160, 36);
    cell->setPlainText("ce");
    cell->show();
    QApplication::processEvents();

    QTextCursor cursor = cell->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("l");
    cell->setTextCursor(cursor);
    overlay->showAfterInsertion("l", cell);
    ASSERT_TRUE(waitFor([&] { return overlay->liveStrikeCount() == 1; }));

    time += 0.2;
    QTextCursor at(cell->document());
    // Position 2 is the caret before the inserted "l", the third character after "ce".
    at.setPosition(2);
    const QRect caret = cell->cursorRect(at);
    // Maps the caret from the cell's viewport into the paper's viewport, where the overlay paints.
    const QPoint onPaper = cell->viewport()->mapTo(view->viewport(), caret.topLeft());
    const QRect ink = inkBounds(*overlay);
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.left(), onPaper.x(), 6);
    EXPECT_GE(ink.top(), onPaper.y() - 2);
    EXPECT_LE(ink.bottom(), onPaper.y() + caret.height() + 2);

    // The flying letter reaches outside the cell.
    time -= 0.2 - 0.03;
    EXPECT_GT(inkBounds(*overlay).bottom(), cell->geometry().bottom());
}

} // namespace
