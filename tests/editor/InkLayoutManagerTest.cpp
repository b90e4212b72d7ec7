#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "private/InkBlockRuns.h"

#include <QFontMetricsF>
#include <QImage>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace EditorTest;

namespace {

qreal caretX(InkTextView &view, int position)
{
    return view.inkLayout()->caretRect(position).x();
}

qreal advance(InkTextView &view, const QString &text)
{
    return QFontMetricsF(paperFont(), view.viewport()).horizontalAdvance(text);
}

// The text control computes its own caret rectangle from the block layout; ours must agree.
void expectControlAgrees(InkTextView &view, int position)
{
    QTextCursor cursor(view.document());
    cursor.setPosition(position);
    const QRectF ours
        = view.inkLayout()->caretRect(position).translated(0, -view.verticalScrollBar()->value());
    EXPECT_NEAR(view.cursorRect(cursor).x(), ours.x(), 1.0) << "at " << position;
    EXPECT_NEAR(view.cursorRect(cursor).y(), ours.y(), 1.0) << "at " << position;
}

// The ink drawn onto `canvas` inside it at x 20 (glyphs at negative x rasterise a little
// differently), the whole of it or only `region`, filled with `paper` first.
void paintInk(InkLayoutManager *on, QImage &canvas, const std::optional<QRegion> &region, const QColor &paper)
{
    QPainter painter(&canvas);
    painter.translate(20, 0);
    if (region) {
        painter.setClipRegion(*region);
        painter.fillRect(canvas.rect(), paper);
    }
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = region ? QRectF(region->boundingRect()) : QRectF(canvas.rect());
    context.palette.setColor(QPalette::Text, QColor(30, 28, 24, 230));
    on->setPaintRegion(region);
    on->draw(&painter, context);
    on->setPaintRegion(std::nullopt);
}

// A 420 × 600 paper drawn whole.
QImage freshInk(InkLayoutManager *on, const QColor &paper)
{
    QImage canvas(420, 600, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(paper);
    paintInk(on, canvas, std::nullopt, paper);
    return canvas;
}

} // namespace

struct HiddenCase {
    const char *name;
    QString text;
    QList<std::pair<int, int>> hidden;
    // Positions that share one caret x because only hidden characters lie between them.
    QList<QList<int>> sameX;
};

class HiddenCharacters : public ::testing::TestWithParam<HiddenCase> { };

TEST_P(HiddenCharacters, take_no_width_while_the_caret_still_steps_over_each)
{
    const HiddenCase &c = GetParam();
    auto view = makeView(c.text);
    QList<QTextLayout::FormatRange> formats;
    for (const auto &[start, length] : c.hidden)
        formats.append(range(start, length, InkAttribute::hiddenGlyph));
    setStyle(*view, 0, formats);

    const qreal cell = advance(*view, QStringLiteral("x"));
    int hiddenCount = 0;
    for (int position = 0; position <= c.text.size(); ++position) {
        bool isHidden = false;
        for (const auto &[start, length] : c.hidden)
            isHidden |= position - 1 >= start && position - 1 < start + length;
        if (position > 0 && isHidden)
            ++hiddenCount;
        // Every visible character before the position advances the caret by one cell.
        EXPECT_NEAR(caretX(*view, position), (position - hiddenCount) * cell, 0.5)
            << c.name << " at " << position;
        expectControlAgrees(*view, position);
    }
    for (const QList<int> &group : c.sameX) {
        for (int position : group)
            EXPECT_NEAR(caretX(*view, position), caretX(*view, group.first()), 0.01) << c.name;
    }

    // Arrow keys step over hidden characters one at a time.
    view->setFocus();
    view->moveCursor(QTextCursor::Start);
    for (int expected = 1; expected <= c.text.size(); ++expected) {
        QTest::keyClick(view.get(), Qt::Key_Right);
        EXPECT_EQ(view->textCursor().position(), expected) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, HiddenCharacters,
    ::testing::Values(HiddenCase {"bold markers", QStringLiteral("**bold** tail"), {{0, 2}, {6, 2}},
                          {{0, 1, 2}, {6, 7, 8}}},
        HiddenCase {"heading marker", QStringLiteral("## Title"), {{0, 3}}, {{0, 1, 2, 3}}},
        HiddenCase {"whole text", QStringLiteral("~~"), {{0, 2}}, {{0, 1, 2}}},
        HiddenCase {"link syntax", QStringLiteral("[a](u) b"), {{0, 1}, {2, 4}}, {{0, 1}, {2, 3, 4, 5, 6}}}),
    [](const auto &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(InkLayoutManager, hidden_characters_outside_the_ascii_range_collapse_whole)
{
    // A letter with a combining mark and a character outside the basic plane are one cluster each.
    const QString text = QStringLiteral("e\u0301\U0001F600x");
    auto view = makeView(text);
    setStyle(*view, 0, {range(0, 4, InkAttribute::hiddenGlyph)});
    EXPECT_NEAR(caretX(*view, 4), 0, 0.5);
    EXPECT_NEAR(caretX(*view, 5), advance(*view, QStringLiteral("x")), 0.5);
    expectControlAgrees(*view, 5);
}

TEST(InkLayoutManager, hidden_letters_of_a_joining_script_collapse_as_shaped_among_their_neighbours)
{
    // Arabic letters take other forms (and widths) joined in a word than standing alone; a hidden
    // link target in Arabic must still leave no room.
    const QString text = QStringLiteral("a(\u0639\u0631\u0628\u064A)x");
    auto view = makeView(text);
    setStyle(*view, 0, {range(1, 6, InkAttribute::hiddenGlyph)});
    const qreal cell = advance(*view, QStringLiteral("x"));
    EXPECT_NEAR(caretX(*view, 7), cell, 0.5);
    EXPECT_NEAR(caretX(*view, 8), 2 * cell, 0.5);
}

TEST(InkLayoutManager, replacement_characters_take_the_width_of_their_stand_in)
{
    auto view = makeView(QStringLiteral("- [ ] item"));
    setStyle(*view, 0,
        {range(0, 1, InkAttribute::replacementGlyph, 0x2022),
            range(2, 1, InkAttribute::replacementGlyph, 0x2610), range(3, 2, InkAttribute::hiddenGlyph)});
    const qreal bullet = advance(*view, QStringLiteral("\u2022"));
    const qreal box = advance(*view, QStringLiteral("\u2610"));
    const qreal cell = advance(*view, QStringLiteral("x"));
    EXPECT_NEAR(caretX(*view, 1), bullet, 0.5);
    EXPECT_NEAR(caretX(*view, 2), bullet + cell, 0.5);
    EXPECT_NEAR(caretX(*view, 3), bullet + cell + box, 0.5);
    EXPECT_NEAR(caretX(*view, 5), caretX(*view, 3), 0.01);
    for (int position = 0; position <= 10; ++position)
        expectControlAgrees(*view, position);
}

TEST(InkLayoutManager, hit_tests_land_on_visible_characters_across_hidden_runs)
{
    auto view = makeView(QStringLiteral("**ab** cd"));
    setStyle(*view, 0, {range(0, 2, InkAttribute::hiddenGlyph), range(4, 2, InkAttribute::hiddenGlyph)});
    InkLayoutManager *layout = view->inkLayout();
    const QRectF first = layout->caretRect(2);
    const qreal cell = advance(*view, QStringLiteral("x"));
    // The middle of "b" sits after "a": a click there lands between a and b or after b.
    const int onB = layout->hitTest(QPointF(first.x() + 1.5 * cell - 1, first.center().y()), Qt::FuzzyHit);
    EXPECT_EQ(onB, 3);
    const int onC = layout->hitTest(QPointF(first.x() + 3.2 * cell, first.center().y()), Qt::FuzzyHit);
    EXPECT_EQ(onC, 7);
    // Points far outside the text still answer a position when fuzzy, and none when exact.
    EXPECT_EQ(layout->hitTest(QPointF(-50, -50), Qt::FuzzyHit), 0);
    EXPECT_EQ(layout->hitTest(QPointF(5000, 5000), Qt::FuzzyHit), 9);
    EXPECT_EQ(layout->hitTest(QPointF(5000, 5000), Qt::ExactHit), -1);
}

TEST(InkLayoutManager, an_image_line_grows_so_that_the_image_stands_on_the_baseline)
{
    auto view = makeView(QStringLiteral("![p](x.png)\nnext"));
    auto image = InkPaperElementPointer(new FixedElement(InkPaperElement::Kind::image, {200, 90}, 0, 11));
    setStyle(*view, 0, {range(1, 10, InkAttribute::hiddenGlyph), elementRange(0, image)});
    InkLayoutManager *layout = view->inkLayout();
    const QTextBlock block = view->document()->firstBlock();
    const QTextLine line = block.layout()->lineAt(0);
    EXPECT_EQ(block.layout()->lineCount(), 1);
    // The image's top is the line's top: the baseline moved down by the image height less the ascent.
    EXPECT_NEAR(line.y() + line.ascent(), 90, 0.5);
    EXPECT_GE(layout->blockBoundingRect(block).height(), 90 + line.descent());
    EXPECT_NEAR(caretX(*view, 1), 200, 0.5);
    EXPECT_NEAR(caretX(*view, 11), 200, 0.5);

    QImage canvas(view->viewport()->size(), QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, 800, 600);
    layout->draw(&painter, context);
    painter.end();
    auto *fixed = static_cast<FixedElement *>(image.data());
    ASSERT_EQ(fixed->drawnFrames.size(), 1);
    const QRectF frame = fixed->drawnFrames.first();
    EXPECT_NEAR(frame.bottom(), layout->blockBoundingRect(block).top() + line.y() + line.ascent(), 0.5);
    EXPECT_NEAR(frame.width(), 200, 0.01);
}

TEST(InkLayoutManager, a_table_row_line_is_exactly_as_tall_as_the_row)
{
    auto view = makeView(QStringLiteral("| a | b |\nafter"));
    auto row = InkPaperElementPointer(new FixedElement(InkPaperElement::Kind::row, {300, 44}, 0, 9));
    setStyle(*view, 0, {range(1, 8, InkAttribute::hiddenGlyph), elementRange(0, row)});
    InkLayoutManager *layout = view->inkLayout();
    const QTextBlock first = view->document()->firstBlock();
    EXPECT_NEAR(layout->blockBoundingRect(first).height(), 44, 1.0);
    EXPECT_NEAR(
        layout->blockBoundingRect(first.next()).top(), layout->blockBoundingRect(first).bottom(), 0.01);

    // Clicking on the row finds it; a separator is never hit.
    const QRectF rect = layout->blockBoundingRect(first);
    const std::optional<PaperHit> hit = layout->paperElement(rect.topLeft() + QPointF(100, 20));
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->element, row);
    EXPECT_NEAR(hit->frame.height(), 44, 0.01);

    auto separator = InkPaperElementPointer(new FixedElement(InkPaperElement::Kind::separator, {0, 1}, 0, 9));
    setStyle(*view, 0, {range(1, 8, InkAttribute::hiddenGlyph), elementRange(0, separator)});
    EXPECT_NEAR(layout->blockBoundingRect(first).height(), 1, 1.0);
    EXPECT_FALSE(layout->paperElement(layout->blockBoundingRect(first).topLeft()).has_value());
}

TEST(InkLayoutManager, an_edit_lays_out_only_the_blocks_it_touched)
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("Paragraph %1 with a few words to wrap.\n").arg(i);
    auto view = makeView(text);
    InkLayoutManager *layout = view->inkLayout();
    layout->ensureLaidOut();
    const qreal totalBefore = layout->documentSize().height();

    QTextCursor cursor(view->document()->findBlockByNumber(1000));
    const quint64 before = layout->blockLayoutCount();
    cursor.insertText(QStringLiteral("x"));
    EXPECT_EQ(layout->blockLayoutCount() - before, 1u);

    const quint64 beforeReturn = layout->blockLayoutCount();
    cursor.insertText(QStringLiteral("\n"));
    EXPECT_EQ(layout->blockLayoutCount() - beforeReturn, 2u);
    EXPECT_NEAR(layout->documentSize().height(), totalBefore + layout->defaultLineHeight(), 0.5);

    // Blocks below the edit moved by exactly the new line.
    const QTextBlock last = view->document()->lastBlock();
    EXPECT_NEAR(
        layout->blockBoundingRect(last).top(), layout->blockBoundingRect(last.previous()).bottom(), 0.01);

    // Undoing the two edits joins the blocks again.
    view->document()->undo();
    view->document()->undo();
    EXPECT_EQ(view->document()->blockCount(), 2001);
    EXPECT_NEAR(layout->documentSize().height(), totalBefore, 0.5);
}

TEST(InkLayoutManager, styling_follows_text_typed_into_a_styled_paragraph)
{
    auto view = makeView(QStringLiteral("**bold**"));
    setStyle(*view, 0, {range(0, 2, InkAttribute::hiddenGlyph), range(6, 2, InkAttribute::hiddenGlyph)});
    QTextCursor cursor(view->document());
    cursor.setPosition(4);
    cursor.insertText(QStringLiteral("er"));
    const QList<QTextLayout::FormatRange> formats
        = view->inkLayout()->blockStyle(view->document()->firstBlock()).formats;
    ASSERT_EQ(formats.size(), 2);
    EXPECT_EQ(formats[0].start, 0);
    EXPECT_EQ(formats[1].start, 8);
    // Text typed right after the opening marker is visible at once.
    cursor.setPosition(2);
    cursor.insertText(QStringLiteral("v"));
    EXPECT_GT(caretX(*view, 3), 0.5);
    expectControlAgrees(*view, 3);
}

TEST(InkLayoutManager, composing_over_hidden_characters_keeps_caret_and_text_in_step)
{
    auto view = makeView(QStringLiteral("**ab**"));
    setStyle(*view, 0, {range(0, 2, InkAttribute::hiddenGlyph), range(4, 2, InkAttribute::hiddenGlyph)});
    view->setFocus();
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(3);
    view->setTextCursor(cursor);

    QInputMethodEvent preedit(
        QStringLiteral("ka"), {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 2, 1)});
    QCoreApplication::sendEvent(view.get(), &preedit);
    EXPECT_TRUE(view->hasMarkedText());
    EXPECT_TRUE(view->inkLayout()->composing());
    const QTextLayout *blockLayout = view->document()->firstBlock().layout();
    // Our hidden formats are still on the layout, beside the input method's.
    const qreal cell = advance(*view, QStringLiteral("x"));
    EXPECT_NEAR(blockLayout->lineAt(0).cursorToX(5), 3 * cell, 0.5); // a, k, a
    EXPECT_NEAR(blockLayout->lineAt(0).naturalTextWidth(), 4 * cell, 0.5);

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u304b"));
    QCoreApplication::sendEvent(view.get(), &commit);
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_FALSE(view->inkLayout()->composing());
    EXPECT_EQ(view->toPlainText(), QStringLiteral("**a\u304bb**"));
    EXPECT_EQ(view->textCursor().position(), 4);
    expectControlAgrees(*view, 4);
}

TEST(InkLayoutManager, the_document_ends_where_the_end_of_the_text_reaches_the_writing_line)
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    auto view = makeView(text);
    InkLayoutManager *layout = view->inkLayout();
    layout->ensureLaidOut();
    const qreal viewport = view->viewport()->height();
    layout->setWritingLimit(viewport - 28);
    EXPECT_NEAR(layout->documentSize().height(), viewport + layout->textBottom() - (viewport - 28), 0.01);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    // At the furthest scroll the caret line at the end of the text sits on the writing line.
    const QRectF end = view->drawnCaretRect(view->document()->characterCount() - 1);
    EXPECT_NEAR(end.bottom(), viewport - 28, 1.0);

    // A short text cannot be scrolled at all.
    view->setPlainText(QStringLiteral("short"));
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
}

TEST(InkLayoutManager, draws_hidden_characters_not_at_all_and_plain_text_without_ink_as_shaped)
{
    auto render = [](InkTextView &view) {
        QImage canvas(200, 60, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, 0, 200, 60);
        context.palette.setColor(QPalette::Text, Qt::black);
        view.inkLayout()->draw(&painter, context);
        return canvas;
    };
    auto blank = [](const QImage &image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255))
                    return false;
        return true;
    };
    auto view = makeView(QStringLiteral("##"));
    view->inkLayout()->setWornInk(false);
    EXPECT_FALSE(blank(render(*view)));
    setStyle(*view, 0, {range(0, 2, InkAttribute::hiddenGlyph)});
    EXPECT_TRUE(blank(render(*view)));

    // Worn ink changes how letters look; without it the letters are exactly Qt's own drawing.
    view->setPlainText(QStringLiteral("Wendle"));
    view->inkLayout()->setWornInk(false);
    const QImage plain = render(*view);
    QImage reference(200, 60, QImage::Format_ARGB32);
    reference.fill(Qt::white);
    {
        QPainter painter(&reference);
        painter.setPen(Qt::black);
        const QTextBlock block = view->document()->firstBlock();
        for (const QGlyphRun &run : block.layout()->lineAt(0).glyphRuns())
            painter.drawGlyphRun(view->inkLayout()->blockBoundingRect(block).topLeft(), run);
    }
    EXPECT_EQ(plain, reference);
    view->inkLayout()->setWornInk(true);
    EXPECT_NE(render(*view), plain);
}

TEST(InkLayoutManager, the_rolled_paper_maps_points_back_onto_the_lines_it_drew_them_from)
{
    QString text;
    for (int i = 0; i < 80; ++i)
        text += QStringLiteral("line %1 of the roll\n").arg(i);
    auto view = makeView(text);
    InkLayoutManager *layout = view->inkLayout();
    layout->ensureLaidOut();
    view->verticalScrollBar()->setValue(600);
    const QRectF visible = layout->visibleRect();
    ASSERT_EQ(visible.top(), 600);

    // With the roll off every mapping is the identity.
    const QRectF flat = layout->caretRect(view->document()->findBlockByNumber(25).position() + 3);
    EXPECT_EQ(layout->projectedRect(flat), flat);
    EXPECT_EQ(layout->unprojectedPoint(QPointF(120, 640)), QPointF(120, 640));

    layout->setPaperRollEnabled(true);
    ASSERT_TRUE(layout->rollGeometry().has_value());
    const double bend = layout->rollGeometry()->projection.bendHeight();
    int checked = 0;
    for (int number = 0; number < 80; ++number) {
        const QTextBlock block = view->document()->findBlockByNumber(number);
        const QRectF line = layout->lineRect(block.position());
        const double top = line.top() - visible.top();
        if (top < -bend || top > visible.height())
            continue;
        // A point in the middle of a line, as drawn, unprojects into that same line.
        const QRectF caret = layout->caretRect(block.position() + 4);
        const QRectF drawn = layout->projectedRect(caret);
        const QPointF back = layout->unprojectedPoint(drawn.center());
        EXPECT_GE(back.y(), line.top() - 0.5) << "line " << number;
        EXPECT_LE(back.y(), line.bottom() + 0.5) << "line " << number;
        EXPECT_NEAR(back.x(), caret.center().x(), 0.5) << "line " << number;
        EXPECT_EQ(layout->hitTest(drawn.center() + QPointF(0.5, 0), Qt::FuzzyHit), block.position() + 4)
            << "line " << number;
        // Lines curl up and narrow above the bend; below it they are drawn flat.
        if (top + line.height() < bend - 1) {
            EXPECT_LT(drawn.height(), caret.height()) << "line " << number;
        } else if (top > bend) {
            EXPECT_NEAR(drawn.top(), caret.top(), 0.01) << "line " << number;
        }
        ++checked;
    }
    EXPECT_GT(checked, 15);
}

TEST(InkLayoutManager, every_line_of_a_wrapped_paragraph_takes_worn_ink)
{
    // A wrapped line leaves its trailing space out of its glyphs; its letters are inked all the same.
    auto view = makeView(QString(), {300, 200});
    view->setPlainText(QStringLiteral("abcd efgh ijkl mnop qrst uvwx yzab cdef"));
    const QTextLine first = view->document()->firstBlock().layout()->lineAt(0);
    ASSERT_GT(view->document()->firstBlock().layout()->lineCount(), 1);
    const QRectF band(0, first.y(), 300, first.height());
    auto render = [&](bool worn) {
        view->inkLayout()->setWornInk(worn);
        QImage canvas(300, 200, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, 0, 300, 200);
        context.palette.setColor(QPalette::Text, Qt::black);
        view->inkLayout()->draw(&painter, context);
        painter.end();
        return canvas.copy(band.toAlignedRect());
    };
    EXPECT_NE(render(true), render(false));
}

TEST(InkLayoutManager, background_layout_keeps_the_text_on_screen_where_it_is)
{
    // Long words waste much of each line, so the estimated heights are well off.
    const QString word = QString(30, u'w');
    QString paragraph;
    for (int i = 0; i < 12; ++i)
        paragraph += word + u' ';
    QString text;
    for (int i = 0; i < 1500; ++i)
        text += QStringLiteral("%1 %2\n").arg(i).arg(paragraph);
    auto view = makeView(QString(), {500, 400});
    view->setPlainText(text);
    InkLayoutManager *layout = view->inkLayout();
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int value = bar->value();
    const int anchor = layout->hitTest(QPointF(10, value + 5), Qt::FuzzyHit);
    const QTextBlock block = view->document()->findBlock(anchor);
    const qreal offset = layout->blockBoundingRect(block).top() - value;
    const qreal estimatedTotal = layout->documentSize().height();

    for (int i = 0; i < 400 && layout->blockLayoutCount() < 1500; ++i)
        QTest::qWait(5);
    ASSERT_GE(layout->blockLayoutCount(), 1500u);
    EXPECT_GT(std::abs(layout->documentSize().height() - estimatedTotal), estimatedTotal * 0.02);
    EXPECT_NEAR(layout->blockBoundingRect(block).top() - bar->value(), offset, 1.0);
}

TEST(InkLayoutManager, blocks_far_from_view_keep_their_height_but_not_their_lines_and_come_back_alike)
{
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("Paragraph %1 with a few words, *some* of them wrapping past the edge.\n")
                    .arg(i);
    auto view = makeView(text, {500, 400});
    InkLayoutManager *layout = view->inkLayout();
    layout->ensureLaidOut();
    const qreal total = layout->documentSize().height();
    const QTextBlock near = view->document()->findBlockByNumber(2);
    const QTextBlock far = view->document()->findBlockByNumber(2500);
    EXPECT_GT(near.layout()->lineCount(), 0);
    // Shaped text is most of a document's memory: a block no one looks at lets it go.
    EXPECT_EQ(far.layout()->lineCount(), 0);

    // Asked where its letters are, it is laid out again where it was.
    expectControlAgrees(*view, far.position() + 40);
    EXPECT_GT(far.layout()->lineCount(), 0);
    EXPECT_NEAR(layout->documentSize().height(), total, 0.01);

    // A style handed to a block far away is laid out in the background, not before the next paint.
    InkBlockStyle style;
    style.formats.append(range(0, 9, InkAttribute::hiddenGlyph));
    const QTextBlock other = view->document()->findBlockByNumber(2000);
    const quint64 before = layout->blockLayoutCount();
    layout->setBlockStyle(other, style);
    EXPECT_EQ(layout->blockLayoutCount(), before);
    layout->ensureLaidOut();
    EXPECT_EQ(layout->blockLayoutCount(), before + 1);
    EXPECT_EQ(other.layout()->lineCount(), 0);
    // Laid out with the style: the hidden letters take no width.
    const QTextBlock plain = other.previous();
    EXPECT_LT(
        layout->caretRect(other.position() + 12).x(), layout->caretRect(plain.position() + 12).x() - 20);
}

TEST(InkLayoutManager, blocks_settled_far_from_view_have_the_heights_their_own_layout_gives_them)
{
    // Far blocks are measured in a layout apart from their own; laid out for real later, nothing
    // may move. Styles that change widths, right-to-left text, elements, the document's own
    // formats and tabs each reach the two layouts by another road.
    const QString words = QStringLiteral("words that wrap past the edge of a narrow sheet of paper ");
    QStringList lines;
    // More blocks than a load lays out at once, so that most were never laid out.
    for (int i = 0; i < 640; ++i) {
        switch (i % 8) {
        case 0: lines.append(QStringLiteral("# Heading %1 ").arg(i) + words); break;
        case 1: lines.append(words.repeated(3)); break;
        case 2: lines.append(QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ").repeated(12)); break;
        case 3: lines.append(QStringLiteral("**hidden** markers ") + words.repeated(2)); break;
        case 4: lines.append(QStringLiteral("| a | b |")); break;
        case 5: lines.append(QStringLiteral("tab\tseparated\tcolumns\t") + words); break;
        case 6: lines.append(QString()); break;
        default: lines.append(QStringLiteral("bold in the document ") + words.repeated(2)); break;
        }
    }
    auto view = makeView(lines.join(u'\n'), {420, 300});
    InkLayoutManager *layout = view->inkLayout();
    QTextCharFormat big;
    QFont bigFont = paperFont(34);
    big.setFont(bigFont);
    QTextCharFormat spaced;
    spaced.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    spaced.setFontLetterSpacing(6);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (int number = 0; number < 640; ++number) {
        const QTextBlock block = view->document()->findBlockByNumber(number);
        InkBlockStyle style;
        switch (number % 8) {
        case 0:
            style.formats.append({0, block.length() - 1, big});
            style.spacingBefore = 9;
            style.spacingAfter = 4;
            break;
        case 1: style.formats.append({5, 40, spaced}); break;
        case 3:
            style.formats.append(range(0, 2, InkAttribute::hiddenGlyph));
            style.formats.append(range(8, 2, InkAttribute::hiddenGlyph));
            style.headIndent = 17;
            break;
        case 4:
            style.formats.append(elementRange(0, InkPaperElementPointer(new FixedElement(
                InkPaperElement::Kind::row, QSizeF(300, 57), block.position(), 9))));
            break;
        case 7: {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + 4, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(bold);
            break;
        }
        default: break;
        }
        if (!style.isEmpty())
            layout->setBlockStyle(block, style);
    }
    layout->ensureLaidOut();
    const QTextBlock far = view->document()->findBlockByNumber(600);
    ASSERT_EQ(far.layout()->lineCount(), 0);

    // Each block laid out in its own layout now, from the bottom up so that none is settled
    // again on the way: the document keeps its height block by block.
    qreal total = layout->documentSize().height();
    for (QTextBlock block = view->document()->lastBlock(); block.isValid(); block = block.previous()) {
        layout->blockBoundingRect(block);
        ASSERT_GT(block.layout()->lineCount(), 0) << block.blockNumber();
        EXPECT_EQ(layout->documentSize().height(), total) << block.blockNumber();
        total = layout->documentSize().height();
    }
}

TEST(InkLayoutManager, a_long_text_inserted_at_once_keeps_the_glyph_keys_of_its_own_formats)
{
    // Plain blocks of a long insertion are laid out later without formats; blocks whose own
    // character formats hide letters must still hide them, however far down they are.
    auto view = makeView();
    QTextCharFormat hidden;
    hidden.setProperty(InkAttribute::hiddenGlyph, true);
    QTextCursor cursor(view->document());
    cursor.beginEditBlock();
    for (int i = 0; i < 1000; ++i) {
        if (i > 0)
            cursor.insertBlock();
        if (i % 10 == 9)
            cursor.insertText(QStringLiteral("####"), hidden);
        cursor.insertText(QStringLiteral("Line %1 of words").arg(i, 4, 10, QChar(u'0')), QTextCharFormat());
    }
    cursor.endEditBlock();
    InkLayoutManager *layout = view->inkLayout();
    layout->ensureLaidOut();
    for (const int number : {9, 509, 999}) {
        const QTextBlock marked = view->document()->findBlockByNumber(number);
        const QTextBlock plain = marked.previous();
        EXPECT_NEAR(layout->caretRect(marked.position() + 4 + 6).x(),
            layout->caretRect(plain.position() + 6).x(), 0.5)
            << number;
    }
}

TEST(InkLayoutManager, draws_selections_under_the_text_to_the_end_of_lines_they_run_past)
{
    auto view = makeView(QStringLiteral("aaaa cccc\naaaa"), {400, 200});
    InkLayoutManager *layout = view->inkLayout();
    QTextCursor selection(view->document());
    selection.setPosition(5);
    selection.setPosition(12, QTextCursor::KeepAnchor); // "cccc", the break and "aa"
    QTextCharFormat highlight;
    highlight.setBackground(Qt::red);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, 400, 200);
    context.palette.setColor(QPalette::Text, Qt::black);
    context.selections.append({selection, highlight});
    QImage canvas(400, 200, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    layout->draw(&painter, context);
    painter.end();

    const auto selected = [&](qreal x, int block) {
        const QRectF rect = layout->blockBoundingRect(view->document()->findBlockByNumber(block));
        // Below the letters, inside the line.
        return canvas.pixel(int(x), int(rect.top() + rect.height() - 2)) == qRgb(255, 0, 0);
    };
    const qreal cell = layout->caretRect(1).x() - layout->caretRect(0).x();
    EXPECT_FALSE(selected(2.5 * cell, 0));
    EXPECT_TRUE(selected(6.5 * cell, 0));
    EXPECT_TRUE(selected(380, 0)) << "past the end of the first paragraph";
    EXPECT_TRUE(selected(1.5 * cell, 1));
    EXPECT_FALSE(selected(2.5 * cell, 1));
    EXPECT_FALSE(selected(380, 1));
}

// The largest difference of any colour channel between two pictures of the same size.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

TEST(InkLayoutManager, lines_drawn_from_pictures_look_as_lines_inked_letter_by_letter)
{
    // Worn ink, emphasis, a code wash, underline and strike-through, hidden and replaced syntax,
    // over several wrapped lines.
    QString text;
    for (int i = 0; i < 6; ++i)
        text
            += QStringLiteral("- **Bold** and `code` with a [link](https://example.org) in line %1\n").arg(i);
    auto view = makeView(text, {420, 600});
    InkLayoutManager *layout = view->inkLayout();
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    QTextCharFormat struck;
    struck.setFontStrikeOut(true);
    struck.setForeground(QColor(120, 30, 30));
    QTextCharFormat code;
    code.setBackground(QColor(0, 0, 0, 30));
    code.setFontWeight(QFont::Bold);
    const auto styleAll = [&](bool revealed, QColor strikeInk = QColor(120, 30, 30)) {
        struck.setForeground(strikeInk);
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            if (block.length() < 40)
                continue;
            QList<QTextLayout::FormatRange> formats {range(0, 1, InkAttribute::replacementGlyph, 0x2022)};
            if (!revealed) {
                formats.append(range(2, 2, InkAttribute::hiddenGlyph));
                formats.append(range(8, 2, InkAttribute::hiddenGlyph));
            }
            formats.append({15, 6, code});
            formats.append({29, 4, underline});
            formats.append({35, 19, struck});
            InkBlockStyle style;
            style.formats = formats;
            layout->setBlockStyle(block, style);
        }
    };
    styleAll(false);

    const auto render = [&](QPoint offset) {
        QImage canvas(420, 600, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(238, 236, 217));
        QPainter painter(&canvas);
        painter.translate(offset);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, 0), layout->documentSize());
        context.palette.setColor(QPalette::Text, QColor(30, 28, 24, 230));
        layout->draw(&painter, context);
        return canvas;
    };
    const auto reference = [&](QPoint offset) {
        layout->setLinePicturesEnabled(false);
        const QImage image = render(offset);
        layout->setLinePicturesEnabled(true);
        return image;
    };

    // A picture is inked on transparency and then laid on the paper, which rounds a little
    // differently from inking on the paper; a wrong or stale picture differs by far more.
    const int tolerance = 4;
    for (const QPoint offset : {QPoint(0, 0), QPoint(3, -7)}) {
        const QImage expected = reference(offset);
        // Drawn once directly, then kept as pictures, then drawn from them.
        EXPECT_LE(largestDifference(render(offset), expected), tolerance);
        EXPECT_LE(largestDifference(render(offset), expected), tolerance);
        EXPECT_GT(layout->linePictureCount(), 6);
        EXPECT_LE(largestDifference(render(offset), expected), tolerance);
    }

    // Drawn with the pictures at hand, then compared with the letters inked anew (which drops
    // the pictures).
    const auto drawnAsInked = [&] {
        const QImage drawn = render({});
        return largestDifference(drawn, reference({}));
    };

    // A restyle (syntax revealed) and an edit each lay their lines out anew: no picture of the
    // old lines may stand in for them.
    styleAll(true);
    EXPECT_LE(drawnAsInked(), tolerance);
    EXPECT_LE(drawnAsInked(), tolerance);

    // Syntax hidden again (the caret left) brings back the lines as they were, and they are
    // drawn from the pictures made of them before.
    const QImage revealedLook = reference({});
    styleAll(false);
    const QImage hiddenLook = reference({});
    render({});
    render({});
    const qsizetype hiddenPictures = layout->linePictureCount();
    EXPECT_GT(hiddenPictures, 0);
    styleAll(true);
    EXPECT_LE(largestDifference(render({}), revealedLook), tolerance);
    EXPECT_LE(largestDifference(render({}), revealedLook), tolerance);
    const qsizetype bothPictures = layout->linePictureCount();
    EXPECT_GT(bothPictures, hiddenPictures);
    styleAll(false);
    EXPECT_LE(largestDifference(render({}), hiddenLook), tolerance);
    EXPECT_LE(largestDifference(render({}), hiddenLook), tolerance);
    EXPECT_EQ(layout->linePictureCount(), bothPictures);

    // Lines in their old places but inked otherwise are not the lines pictured before.
    styleAll(true, QColor(30, 30, 160));
    EXPECT_LE(drawnAsInked(), tolerance);

    // Text typed since was never laid out in the earlier stylings: a letter typed over one as
    // wide is drawn anew.
    const auto pictured = [&](bool revealed) {
        styleAll(revealed);
        render({});
        render({});
    };
    pictured(false);
    pictured(true);
    pictured(false);
    const QTextBlock second = view->document()->findBlockByNumber(1);
    QTextCursor over(second);
    over.setPosition(second.position() + second.length() - 2);
    over.setPosition(second.position() + second.length() - 1, QTextCursor::KeepAnchor);
    ASSERT_EQ(over.selectedText(), QStringLiteral("1"));
    const QFontMetricsF metrics(view->document()->defaultFont());
    const QString candidates
        = QStringLiteral("023456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const auto sameWidth = std::find_if(candidates.cbegin(), candidates.cend(),
        [&](QChar c) { return metrics.horizontalAdvance(c) == metrics.horizontalAdvance(u'1'); });
    ASSERT_NE(sameWidth, candidates.cend());
    over.insertText(QString(*sameWidth));
    EXPECT_LE(drawnAsInked(), tolerance);

    pictured(true);
    QTextCursor cursor(view->document());
    cursor.setPosition(25);
    cursor.insertText(QStringLiteral("inserted "));
    EXPECT_LE(drawnAsInked(), tolerance);
    pictured(true);
    layout->setWornInk(false);
    EXPECT_LE(drawnAsInked(), tolerance);
    EXPECT_LE(drawnAsInked(), tolerance);
}

TEST(InkLayoutManager, lines_laid_out_anew_that_read_as_pictured_ones_are_drawn_from_their_pictures)
{
    // A paragraph of several lines, copied under another paragraph: the copy is new blocks.
    const QString paragraph = QStringLiteral("**Moved** words run on over three lines of the paper, "
                                             "wrapping where the width ends, and on to the last");
    const QString text = paragraph + QStringLiteral("\n\nOther words\n\nEnd");
    auto view = makeView(text, {420, 600});
    InkLayoutManager *layout = view->inkLayout();
    QTextCharFormat code;
    code.setBackground(QColor(0, 0, 0, 30));
    QTextCharFormat red;
    red.setForeground(QColor(150, 20, 20));
    const auto styled = [&](const QString &content) {
        InkBlockStyle style;
        if (content.startsWith(u'*'))
            style.formats = {
                range(0, 2, InkAttribute::hiddenGlyph), {2, 5, code}, range(7, 2, InkAttribute::hiddenGlyph)};
        return style;
    };
    const auto styleAll = [&](InkTextView &on) {
        for (QTextBlock block = on.document()->begin(); block.isValid(); block = block.next())
            on.inkLayout()->setBlockStyle(block, styled(block.text()));
    };
    styleAll(*view);
    ASSERT_GE(view->document()->begin().layout()->lineCount(), 3);

    const auto render = [](InkLayoutManager *on) {
        QImage canvas(420, 600, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(238, 236, 217));
        QPainter painter(&canvas);
        // Inside the canvas, as on the paper: glyphs at negative x rasterise a little differently.
        painter.translate(20, 0);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, 0, 400, 600);
        context.palette.setColor(QPalette::Text, QColor(30, 28, 24, 230));
        on->draw(&painter, context);
        return canvas;
    };
    // What a new paper with the same text and styling shows, letter by letter.
    const auto reference = [&](const std::function<void(InkTextView &)> &style) {
        auto other = makeView(view->toPlainText(), {420, 600});
        style(*other);
        other->inkLayout()->setLinePicturesEnabled(false);
        return render(other->inkLayout());
    };
    // Drawn directly, then pictured.
    render(layout);
    render(layout);

    QTextCursor cursor = view->textCursor();
    cursor.setPosition(int(text.indexOf(QStringLiteral("Other"))));
    view->setTextCursor(cursor);
    QMimeData mime;
    mime.setText(paragraph + QStringLiteral("\n\n"));
    view->insertFromMimeData(&mime);
    styleAll(*view);
    const QTextBlock copy = view->document()->findBlockByNumber(2);
    ASSERT_EQ(copy.text(), paragraph);

    // The copy's lines are drawn from the original's pictures at once, where the copy lies.
    const qsizetype before = layout->linePictureCount();
    const QImage drawn = render(layout);
    EXPECT_GE(layout->linePictureCount(), before + copy.layout()->lineCount());
    // A picture is inked on transparency, which rounds a little differently.
    EXPECT_LE(largestDifference(drawn, reference(styleAll)), 4);

    // Styled otherwise over the same stretches, the same text is not the lines pictured.
    const auto reddened = [&](InkTextView &on) {
        styleAll(on);
        InkBlockStyle style = styled(paragraph);
        style.formats[1].format = red;
        on.inkLayout()->setBlockStyle(on.document()->findBlockByNumber(2), style);
    };
    reddened(*view);
    const QImage expected = reference(reddened);
    for (int paint = 0; paint < 3; ++paint)
        EXPECT_LE(largestDifference(render(layout), expected), 4) << "paint " << paint;
}

TEST(InkLayoutManager, right_to_left_lines_drawn_from_pictures_keep_every_letter_and_follow_a_flip)
{
    // Hebrew and Arabic lines shorter than the paper sit at its right edge, past where a left to
    // right line of the same width would end; the last paragraph breaks its line.
    const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD");
    const QString arabic
        = QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645");
    auto view
        = makeView(hebrew + u'\n' + arabic + u'\n' + hebrew + QChar::LineSeparator + hebrew, {420, 300});
    InkLayoutManager *layout = view->inkLayout();
    const auto render = [&] {
        QImage canvas(420, 300, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(238, 236, 217));
        QPainter painter(&canvas);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, 0), layout->documentSize());
        context.palette.setColor(QPalette::Text, QColor(30, 28, 24, 230));
        layout->draw(&painter, context);
        return canvas;
    };
    // Drawn twice directly, the second time making the pictures, then from them.
    const auto drawnAsInked = [&] {
        render();
        render();
        const QImage pictured = render();
        EXPECT_GE(layout->linePictureCount(), view->document()->blockCount());
        layout->setLinePicturesEnabled(false);
        const QImage inked = render();
        layout->setLinePicturesEnabled(true);
        return largestDifference(pictured, inked);
    };
    const int tolerance = 4;
    EXPECT_LE(drawnAsInked(), tolerance);

    // A Latin word typed at the start of the last paragraph turns it left to right: its second
    // line holds the same text in the same place, but is now drawn from the other edge.
    const QTextBlock third = view->document()->findBlockByNumber(2);
    ASSERT_EQ(third.layout()->lineCount(), 2);
    render();
    render();
    QTextCursor cursor(third);
    cursor.insertText(QStringLiteral("A "));
    ASSERT_EQ(third.textDirection(), Qt::LeftToRight);
    EXPECT_LE(drawnAsInked(), tolerance);
    cursor.deletePreviousChar();
    cursor.deletePreviousChar();
    ASSERT_EQ(third.textDirection(), Qt::RightToLeft);
    EXPECT_LE(drawnAsInked(), tolerance);
}

TEST(InkLayoutManager, a_foreseen_style_shows_nothing_until_it_is_set_and_then_draws_from_pictures)
{
    // One paragraph over several lines, its syntax hidden; revealing it widens every line.
    auto view = makeView(QStringLiteral("Opening words\n")
            + QStringLiteral("**Bold** and *it* words ").repeated(8) + QStringLiteral("\nClosing words"),
        {420, 600});
    InkLayoutManager *layout = view->inkLayout();
    const QTextBlock block = view->document()->findBlockByNumber(1);
    const auto styleOf = [&](bool revealed) {
        QTextCharFormat dimmed;
        dimmed.setForeground(QColor(30, 28, 24, 120));
        QList<QTextLayout::FormatRange> formats;
        for (int i = 0; i < 8; ++i) {
            const int at = 24 * i;
            for (const auto &[start, length] : {std::pair {0, 2}, {6, 2}, {13, 1}, {16, 1}}) {
                if (revealed)
                    formats.append({at + start, length, dimmed});
                else
                    formats.append(range(at + start, length, InkAttribute::hiddenGlyph));
            }
        }
        InkBlockStyle style;
        style.formats = formats;
        return style;
    };
    const InkBlockStyle hidden = styleOf(false);
    const InkBlockStyle revealed = styleOf(true);
    layout->setBlockStyle(block, hidden);

    const auto render = [&] {
        QImage canvas(420, 600, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(238, 236, 217));
        QPainter painter(&canvas);
        // Away from the canvas edge, which letters struck a little to the left would cross.
        painter.translate(12, 0);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(QPointF(0, 0), layout->documentSize());
        context.palette.setColor(QPalette::Text, QColor(30, 28, 24, 230));
        layout->draw(&painter, context);
        return canvas;
    };
    // Drawn, and then drawn again from the pictures made the second time.
    render();
    const QImage shown = render();
    const QSizeF size = layout->documentSize();
    const int lines = block.layout()->lineCount();
    const qsizetype pictures = layout->linePictureCount();

    QSignalSpy updates(layout, &QAbstractTextDocumentLayout::update);
    QSignalSpy resized(layout, &QAbstractTextDocumentLayout::documentSizeChanged);
    ASSERT_TRUE(layout->foresee(block, revealed));
    // Nothing on the paper moved or changed: the block is as it was and keeps its pictures.
    EXPECT_EQ(updates.count(), 0);
    EXPECT_EQ(resized.count(), 0);
    EXPECT_EQ(layout->documentSize(), size);
    EXPECT_EQ(layout->blockStyle(block), hidden);
    EXPECT_EQ(block.layout()->lineCount(), lines);
    const qsizetype foreseen = layout->linePictureCount();
    EXPECT_GT(foreseen, pictures);
    EXPECT_EQ(largestDifference(render(), shown), 0);
    EXPECT_EQ(layout->linePictureCount(), foreseen);

    // Setting the style draws its lines from the pictures foreseen: drawing twice makes none.
    layout->setBlockStyle(block, revealed);
    const QImage drawn = render();
    render();
    EXPECT_EQ(layout->linePictureCount(), foreseen);
    layout->setLinePicturesEnabled(false);
    EXPECT_LE(largestDifference(drawn, render()), 4) << "as if inked letter by letter";
    layout->setLinePicturesEnabled(true);

    // Nothing to foresee: the style the block has, or one with a paper element in it.
    EXPECT_FALSE(layout->foresee(block, revealed));
    InkBlockStyle withElement = hidden;
    withElement.formats.append(elementRange(
        0, InkPaperElementPointer(new FixedElement(InkPaperElement::Kind::image, {40, 20}, 0, 1))));
    EXPECT_FALSE(layout->foresee(block, withElement));
}

TEST(InkLayoutManager, elements_a_view_below_or_above_are_readied_between_paints)
{
    // Short lines, and table rows at three distances from the view: just below it, most of a
    // view below it (a table skipped feeds the paper by all its rows at once), and far away.
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    auto view = makeView(text, {400, 300});
    InkLayoutManager *layout = view->inkLayout();
    const auto rowAt = [&](int lineBelow) {
        const qreal y = view->verticalScrollBar()->value() + view->viewport()->height() + lineBelow * 20;
        const int number = layout->hitTest(QPointF(5, y), Qt::FuzzyHit);
        const int block = view->document()->findBlock(number).blockNumber();
        auto *element = new FixedElement(InkPaperElement::Kind::row, {200, 20});
        setStyle(*view, block, {elementRange(0, InkPaperElementPointer(element))});
        return element;
    };
    FixedElement *near = rowAt(1);
    FixedElement *feedAway = rowAt(10);
    FixedElement *far = rowAt(60);
    view->viewport()->repaint();
    for (int i = 0; i < 50 && near->prepared == 0; ++i)
        QTest::qWait(10);
    EXPECT_GT(near->prepared, 0);
    EXPECT_GT(feedAway->prepared, 0);
    EXPECT_EQ(far->prepared, 0);
}

TEST(InkLayoutManager, a_block_edited_again_and_again_keeps_its_runs_for_drawing)
{
    auto view = makeView(QStringLiteral("**ab** cd\nother"));
    setStyle(*view, 0, {range(0, 2, InkAttribute::hiddenGlyph), range(4, 2, InkAttribute::hiddenGlyph)});
    QTextCursor cursor(view->document());
    cursor.setPosition(9);
    // More keys than blocks keep runs: the block typed in is listed once, not once per key.
    for (int i = 0; i < 40; ++i)
        cursor.insertText(QStringLiteral("x"));
    const InkBlockData *data = InkBlockRuns::data(view->document()->firstBlock());
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->runs.isEmpty());
}

TEST(InkLayoutManager, a_restyle_or_an_edit_repaints_only_the_lines_it_changed)
{
    // One paragraph wrapping over several lines, with syntax in its first and its last line.
    QString text = QStringLiteral("**Bold** opening words");
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral(" and more words");
    text += QStringLiteral(" closing *it* here");
    auto view = makeView(text, {420, 600});
    InkLayoutManager *layout = view->inkLayout();
    bool revealFirst = false;
    bool revealLast = false;
    bool coloured = false;
    const auto style = [&](InkTextView &target) {
        const int closing = int(target.toPlainText().lastIndexOf(QStringLiteral("*it*")));
        QList<QTextLayout::FormatRange> formats;
        if (coloured) {
            QTextCharFormat red;
            red.setForeground(QColor(160, 20, 20));
            formats.append({9, 7, red});
        }
        if (!revealFirst)
            formats << range(0, 2, InkAttribute::hiddenGlyph) << range(6, 2, InkAttribute::hiddenGlyph);
        if (!revealLast)
            formats << range(closing, 1, InkAttribute::hiddenGlyph)
                    << range(closing + 3, 1, InkAttribute::hiddenGlyph);
        setStyle(target, 0, formats);
    };
    style(*view);
    const QTextLayout *lines = view->document()->begin().layout();
    ASSERT_GE(lines->lineCount(), 4);

    const QColor paper(238, 236, 217);
    const auto paint = [&](InkLayoutManager *on, QImage &canvas, const std::optional<QRegion> &region) {
        paintInk(on, canvas, region, paper);
    };
    const auto fresh = [&](InkLayoutManager *on) { return freshInk(on, paper); };
    // What a new paper with the same text and styling shows, letter by letter.
    const auto reference = [&] {
        auto other = makeView(view->toPlainText(), {420, 600});
        other->inkLayout()->setBlockStyle(
            other->document()->begin(), layout->blockStyle(view->document()->begin()));
        other->inkLayout()->setLinePicturesEnabled(false);
        return fresh(other->inkLayout());
    };
    // What stays on screen: painted whole twice, so that its lines are kept as pictures.
    QImage screen = fresh(layout);
    screen = fresh(layout);

    QRegion updated;
    QObject::connect(layout, &QAbstractTextDocumentLayout::update,
        [&](const QRectF &rect) { updated += rect.toAlignedRect(); });
    const auto band = [&](int line) {
        const QTextLine l = lines->lineAt(line);
        return QRectF(0, layout->topInset() + l.y(), 420, l.height()).toAlignedRect();
    };
    const auto step = [&](const char *what, const std::function<void()> &change) {
        updated = QRegion();
        change();
        paint(layout, screen, updated);
        // A picture is inked on transparency, which rounds a little differently (see above).
        const QImage expected = reference();
        EXPECT_LE(largestDifference(screen, expected), 4) << what;
        EXPECT_LE(largestDifference(fresh(layout), expected), 4) << what << ", painted whole";
    };
    const auto type = [&](int position, const QString &typed) {
        QTextCursor cursor(view->document());
        cursor.setPosition(position);
        cursor.insertText(typed);
    };

    step("reveal the last line's syntax", [&] {
        revealLast = true;
        style(*view);
    });
    EXPECT_FALSE(updated.intersects(band(0))) << "the first line did not change";
    EXPECT_TRUE(updated.intersects(band(lines->lineCount() - 1)));
    step("hide it again", [&] {
        revealLast = false;
        style(*view);
    });
    EXPECT_FALSE(updated.intersects(band(0)));
    step("reveal the first line's syntax, which rewraps the lines after it", [&] {
        revealFirst = true;
        style(*view);
    });
    EXPECT_TRUE(updated.intersects(band(0)));
    step("colour a word, which moves nothing", [&] {
        coloured = true;
        style(*view);
    });
    EXPECT_TRUE(updated.intersects(band(0)));
    EXPECT_FALSE(updated.intersects(band(lines->lineCount() - 1)));
    step("type into the last line",
        [&] { type(int(view->toPlainText().lastIndexOf(u'*')) - 3, QStringLiteral("xyz")); });
    EXPECT_FALSE(updated.intersects(band(0))) << "typing at the end leaves the first line alone";
    step("restyle after the typing", [&] { style(*view); });
    step("type into the first line", [&] { type(9, QStringLiteral("quite ")); });
    EXPECT_TRUE(updated.intersects(band(0)));
    step("restyle after that", [&] { style(*view); });
}

TEST(InkLayoutManager, a_block_styled_far_from_view_repaints_what_its_next_restyle_changes)
{
    // Far from view a block keeps no formats to tell its lines apart by; laid out again, it must
    // have them back, or taking a colour away leaves the line's old picture standing.
    // The hidden letter on the first line, the red word on the last.
    QString text = QStringLiteral("Opening words and more words and more words and more words, then red");
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("\nfiller line %1").arg(i);
    auto view = makeView(text, {420, 600});
    InkLayoutManager *layout = view->inkLayout();
    const QTextBlock block = view->document()->begin();
    QTextCharFormat red;
    red.setForeground(QColor(160, 20, 20));
    const auto style = [&](InkTextView &target, bool coloured) {
        QList<QTextLayout::FormatRange> formats {range(0, 1, InkAttribute::hiddenGlyph)};
        if (coloured)
            formats.append({65, 3, red});
        setStyle(target, 0, formats);
    };
    layout->setVisibleRect(QRectF(0, layout->documentSize().height() - 600, 420, 600));
    style(*view, true);
    layout->ensureLaidOut();
    ASSERT_EQ(block.layout()->lineCount(), 0);
    ASSERT_TRUE(InkBlockRuns::data(block)->ownFormatsLetGo);
    layout->setVisibleRect(QRectF(0, 0, 420, 600));

    const QColor paper(238, 236, 217);
    const auto paint = [&](InkLayoutManager *on, QImage &canvas, const std::optional<QRegion> &region) {
        paintInk(on, canvas, region, paper);
    };
    const auto fresh = [&](InkLayoutManager *on) { return freshInk(on, paper); };
    // Painted whole twice, so that its lines are kept as pictures.
    QImage screen = fresh(layout);
    screen = fresh(layout);
    ASSERT_FALSE(InkBlockRuns::data(block)->ownFormatsLetGo);
    ASSERT_GE(block.layout()->lineCount(), 2);

    QRegion updated;
    QObject::connect(layout, &QAbstractTextDocumentLayout::update,
        [&](const QRectF &rect) { updated += rect.toAlignedRect(); });
    style(*view, false);
    paint(layout, screen, updated);
    auto other = makeView(text, {420, 600});
    style(*other, false);
    other->inkLayout()->setLinePicturesEnabled(false);
    EXPECT_LE(largestDifference(screen, fresh(other->inkLayout())), 4);
}

TEST(InkLayoutManager, a_block_styled_far_away_is_handed_its_formats_when_drawn_and_no_edit_grows_by_it)
{
    // A block restyled far from view owes its layout the formats until it is laid out; handed
    // them then, outside an edit, they must not fold into the range of the next edit.
    QString text;
    for (int i = 0; i < 640; ++i)
        text += QStringLiteral("**Line** %1 of words that wrap past the edge of the narrow sheet\n").arg(i);
    const QList<QTextLayout::FormatRange> hidden {
        range(0, 2, InkAttribute::hiddenGlyph), range(6, 2, InkAttribute::hiddenGlyph)};
    auto view = makeView(text, {420, 300});
    InkLayoutManager *layout = view->inkLayout();
    setStyle(*view, 600, hidden);
    const QTextBlock far = view->document()->findBlockByNumber(600);
    ASSERT_TRUE(InkBlockRuns::data(far)->formatsOwed);
    layout->ensureLaidOut();
    EXPECT_TRUE(InkBlockRuns::data(far)->formatsOwed) << "measured apart, not laid out";

    const auto paintAt = [](InkTextView &on, int block) {
        InkLayoutManager *paper = on.inkLayout();
        const QRectF rect = paper->blockBoundingRect(on.document()->findBlockByNumber(block));
        paper->setVisibleRect(QRectF(0, rect.top(), 420, 300));
        QImage canvas(420, 300, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.translate(20, -rect.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, rect.top(), 420, 300);
        context.palette.setColor(QPalette::Text, Qt::black);
        paper->draw(&painter, context);
        return canvas;
    };
    const QImage drawn = paintAt(*view, 600);
    EXPECT_FALSE(InkBlockRuns::data(far)->formatsOwed);
    EXPECT_EQ(far.layout()->formats().isEmpty(), false);

    // The same block styled while in view.
    auto other = makeView(text, {420, 300});
    other->inkLayout()->setLinePicturesEnabled(false);
    paintAt(*other, 600);
    setStyle(*other, 600, hidden);
    EXPECT_LE(largestDifference(drawn, paintAt(*other, 600)), 4);

    QSignalSpy changes(view->document(), &QTextDocument::contentsChange);
    QTextCursor cursor(view->document()->findBlockByNumber(3));
    cursor.insertText(QStringLiteral("x"));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first().value(0).toInt(), cursor.position() - 1);
    EXPECT_EQ(changes.first().value(2).toInt(), 1);
}
