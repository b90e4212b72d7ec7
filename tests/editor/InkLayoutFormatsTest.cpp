/*
 * Checks InkLayoutFormats::forRuns, which turns a block's resolved runs plus its spacing ranges
 * into the short list of format ranges handed to QTextLayout. Only properties that move letters
 * survive, such as weight, italics, family and spacing. Colour, underline and the hidden mark are
 * dropped, and alike neighbours merge into one range. With a monospaced face and ASCII text, every
 * letter is covered and marked PreferNoShaping; other text, or a proportional face, keeps only the
 * ranges that matter. The fixture attaches the styles to the document's single block as
 * InkBlockData. The last test lays the text out twice, with the full styling plus spacing and with
 * the reduced ranges, and requires identical line breaks, line heights and caret positions.
 */
#include "private/InkLayoutFormats.h"

#include <gtest/gtest.h>

#include "InkAttribute.h"
#include "private/InkSpacingFormats.h"

#include <QTextBlock>
#include <QTextDocument>

#include <functional>

namespace {

// Builds a format by running a setter over an empty one, so the named formats below read as one
// line each.
QTextCharFormat format(const std::function<void(QTextCharFormat &)> &set)
{
    QTextCharFormat f;
    set(f);
    return f;
}

QTextLayout::FormatRange range(int start, int length, const QTextCharFormat &format)
{
    QTextLayout::FormatRange r;
    r.start = start;
    r.length = length;
    r.format = format;
    return r;
}

const QTextCharFormat bold = format([](QTextCharFormat &f) { f.setFontWeight(QFont::Bold); });
const QTextCharFormat italic = format([](QTextCharFormat &f) { f.setFontItalic(true); });
const QTextCharFormat red = format([](QTextCharFormat &f) { f.setForeground(Qt::red); });
// Carries a foreground as well as an underline, so the tests can see both dropped from the layout
// ranges.
const QTextCharFormat underlined = format([](QTextCharFormat &f) {
    f.setFontUnderline(true);
    f.setForeground(Qt::blue);
});

// The lambda captures `amount` by reference, which is fine because format() calls it before
// returning.
QTextCharFormat spacing(qreal amount)
{
    return format([&](QTextCharFormat &f) {
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(amount);
    });
}

// Properties set in `over` win and the rest of `f` stays. For example, with(bold, underlined) is
// bold, underlined and blue.
QTextCharFormat with(QTextCharFormat f, const QTextCharFormat &over)
{
    f.merge(over);
    return f;
}

// The default argument lets this constructor serve as the default one TEST_F needs; the monospaced
// subclass passes its own family.
class LayoutFormats : public ::testing::Test {
protected:
    // A proportional face unless a test asks otherwise: it is shaped whatever the text.
    explicit LayoutFormats(const QString &family = QStringLiteral("DejaVu Serif"))
    {
        QFont font(family);
        font.setPixelSize(16);
        document.setDefaultFont(font);
    }

    // Replaces the whole text each call, so the block returned is always the document's first and
    // only one.
    QTextBlock styled(const QString &text, const QList<QTextLayout::FormatRange> &styles)
    {
        document.setPlainText(text);
        const QTextBlock block = document.begin();
        auto *data = new InkBlockData;
        data->style.formats = styles;
        QTextBlock(block).setUserData(data);
        return block;
    }

    QTextDocument document;
    InkLayoutFormats formats;
};

TEST_F(LayoutFormats, only_what_moves_letters_reaches_the_layout_and_alike_neighbours_share_a_range)
{
    // "ab" red, "cd" bold, "ef" bold and underlined, "g" a hidden bold marker, "hij" a link.
    const QTextBlock block = styled(QStringLiteral("abcdefghij"),
        {range(0, 2, red), range(2, 2, bold), range(4, 2, with(bold, underlined)),
            range(6, 1, with(bold, format([](QTextCharFormat &f) { f.setProperty(InkAttribute::hiddenGlyph, true); }))),
            range(7, 3, underlined)});
    // The third argument is the spacing ranges, merged into the runs they fall on.
    const QList<QTextLayout::FormatRange> laid = formats.forRuns(
        block, InkBlockRuns::resolve(block), {range(6, 1, spacing(-9))}, document.defaultFont());

    ASSERT_EQ(laid.size(), 2);
    EXPECT_EQ(std::pair(laid[0].start, laid[0].length), std::pair(2, 4));
    EXPECT_EQ(laid[0].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(std::pair(laid[1].start, laid[1].length), std::pair(6, 1));
    EXPECT_EQ(laid[1].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(laid[1].format.fontLetterSpacing(), -9);
    for (const QTextLayout::FormatRange &r : laid) {
        // None of the appearance-only properties may reach the layout on any range.
        for (const int property : {int(QTextFormat::ForegroundBrush), int(QTextFormat::FontUnderline),
                 int(InkAttribute::hiddenGlyph)})
            EXPECT_FALSE(r.format.hasProperty(property)) << "property " << property << " at " << r.start;
    }
}

// The one spacing range 0..4 crosses the bold and italic runs, so it must be split at 2, each half
// keeping its run's font.
TEST_F(LayoutFormats, a_spacing_over_neighbouring_runs_keeps_each_runs_font)
{
    const auto hidden = [](const QTextCharFormat &look) {
        return with(look, format([](QTextCharFormat &f) { f.setProperty(InkAttribute::hiddenGlyph, true); }));
    };
    const QTextBlock block = styled(QStringLiteral("**__text"), {range(0, 2, hidden(bold)), range(2, 2, hidden(italic))});
    const QList<QTextLayout::FormatRange> laid = formats.forRuns(
        block, InkBlockRuns::resolve(block), {range(0, 4, spacing(-9))}, document.defaultFont());

    ASSERT_EQ(laid.size(), 2);
    EXPECT_EQ(std::pair(laid[0].start, laid[0].length), std::pair(0, 2));
    EXPECT_EQ(laid[0].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(laid[0].format.fontLetterSpacing(), -9);
    EXPECT_EQ(std::pair(laid[1].start, laid[1].length), std::pair(2, 2));
    EXPECT_TRUE(laid[1].format.fontItalic());
    EXPECT_EQ(laid[1].format.fontLetterSpacing(), -9);
}

class MonospacedLayoutFormats : public LayoutFormats {
protected:
    MonospacedLayoutFormats()
        : LayoutFormats(QStringLiteral("DejaVu Sans Mono"))
    {
    }
};

// ASCII in a monospaced face may skip shaping, but any other text must be shaped.
TEST_F(MonospacedLayoutFormats, ascii_is_laid_out_without_a_shaper_and_anything_else_with_one)
{
    struct Case {
        const char *name;
        QString text;
        bool unshaped;
    };
    for (const Case &c : {Case {"ascii", QStringLiteral("plain **bold** text"), true},
             Case {"accented", QStringLiteral("caf\u00e9 **bold** text"), false},
             Case {"combining_mark", QStringLiteral("cafe\u0301 **bold** text"), false},
             Case {"emoji", QStringLiteral("smile \U0001F600 **bold**"), false}}) {
        SCOPED_TRACE(c.name);
        // The bold text starts two letters after the first '*'. In "plain **bold** text" the '*'
        // is at 6, so bold covers 8..12.
        const int at = int(c.text.indexOf(u'*'));
        const QTextBlock block = styled(c.text, {range(at + 2, 4, bold)});
        const QList<QTextLayout::FormatRange> laid
            = formats.forRuns(block, InkBlockRuns::resolve(block), {}, document.defaultFont());
        // Shaped text keeps only the bold range, with no style strategy set.
        if (!c.unshaped) {
            ASSERT_EQ(laid.size(), 1);
            EXPECT_FALSE(laid[0].format.hasProperty(QTextFormat::FontStyleStrategy));
            continue;
        }
        // Every letter is covered, once, and told not to be shaped.
        int next = 0;
        for (const QTextLayout::FormatRange &r : laid) {
            EXPECT_EQ(r.start, next);
            next = r.start + r.length;
            EXPECT_TRUE(r.format.fontStyleStrategy() & QFont::PreferNoShaping) << "at " << r.start;
        }
        EXPECT_EQ(next, c.text.size());
        // "plain **bold** text" gives 0..8, 8..12 and 12..19, the plain stretches included only to
        // carry PreferNoShaping.
        EXPECT_EQ(laid.size(), 3) << "plain, bold, plain";
    }
}

TEST_F(LayoutFormats, a_proportional_face_is_always_shaped)
{
    // With the same text and styling as the ASCII case, a proportional face gets no range beyond
    // the bold one.
    const QTextBlock block = styled(QStringLiteral("plain **bold** text"), {range(8, 4, bold)});
    const QList<QTextLayout::FormatRange> laid
        = formats.forRuns(block, InkBlockRuns::resolve(block), {}, document.defaultFont());
    ASSERT_EQ(laid.size(), 1);
    EXPECT_FALSE(laid[0].format.hasProperty(QTextFormat::FontStyleStrategy));
}

// The reduced ranges must put every letter and every line break where all the styling, shaped,
// would.
TEST_F(MonospacedLayoutFormats, lays_out_every_letter_where_the_whole_styling_would)
{
    const QString text = QStringLiteral(
        "A **desk** and `ribbon` with [a lamp](https://example.org/lamp) under *the* paper, "
        "struck ~~twice~~ at the __platen__ margin of an evening.");
    const auto hiddenAs = [](const QTextCharFormat &look) {
        return with(look, format([](QTextCharFormat &f) { f.setProperty(InkAttribute::hiddenGlyph, true); }));
    };
    // Covers the whole block, so every letter carries an explicit font that must lay out as the
    // default would.
    QTextCharFormat whole = format([&](QTextCharFormat &f) {
        // The styler states the paper's font in full: it lays out as the document text does.
        f.setFont(document.defaultFont());
        f.setForeground(Qt::darkGray);
    });
    QTextCharFormat code = format([](QTextCharFormat &f) { f.setFontFamilies({QStringLiteral("DejaVu Serif")}); });
    QList<QTextLayout::FormatRange> styles {range(0, int(text.size()), whole)};
    // Each construct adds three ranges: the opening marker hidden in the look, the content in the
    // look, and the closing marker hidden. "**desk**" at 2 gives 2..4, 4..8 and 8..10.
    const auto mark = [&](const QString &construct, int open, int close, const QTextCharFormat &look) {
        const int at = int(text.indexOf(construct));
        styles.append(range(at, open, hiddenAs(look)));
        styles.append(range(at + open, int(construct.size()) - open - close, look));
        styles.append(range(at + int(construct.size()) - close, close, hiddenAs(look)));
    };
    mark(QStringLiteral("**desk**"), 2, 2, bold);
    mark(QStringLiteral("`ribbon`"), 1, 1, code);
    mark(QStringLiteral("[a lamp](https://example.org/lamp)"), 1, 26, underlined);
    mark(QStringLiteral("*the*"), 1, 1, italic);
    mark(QStringLiteral("~~twice~~"), 2, 2, format([](QTextCharFormat &f) { f.setFontStrikeOut(true); }));
    mark(QStringLiteral("__platen__"), 2, 2, with(bold, red));
    const QTextBlock block = styled(text, styles);

    const QList<InkRun> runs = InkBlockRuns::resolve(block);
    const QList<QTextLayout::FormatRange> spaced
        = InkSpacingFormats::forRuns(block, runs, document.defaultFont(), nullptr, 1000);
    ASSERT_FALSE(spaced.isEmpty());
    const QList<QTextLayout::FormatRange> laid = formats.forRuns(block, runs, spaced, document.defaultFont());
    // Merging and dropping must leave fewer ranges than the styles and spacing together.
    EXPECT_LT(laid.size(), styles.size() + spaced.size());

    // Every line is 260 wide, so the text wraps over several lines at the same widths in both
    // layouts.
    const auto layOut = [&](QTextLayout &layout, const QList<QTextLayout::FormatRange> &ranges) {
        layout.setFormats(ranges);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(260);
        layout.endLayout();
    };
    QTextLayout full(text, document.defaultFont());
    // The full layout gets every style and every spacing range, shaped as they come.
    layOut(full, styles + spaced);
    QTextLayout reduced(text, document.defaultFont());
    layOut(reduced, laid);

    // More than two lines, so a wrong width would show up as a moved line break.
    ASSERT_GT(full.lineCount(), 2);
    ASSERT_EQ(reduced.lineCount(), full.lineCount());
    for (int i = 0; i < full.lineCount(); ++i) {
        EXPECT_EQ(reduced.lineAt(i).textStart(), full.lineAt(i).textStart()) << "line " << i;
        EXPECT_DOUBLE_EQ(reduced.lineAt(i).height(), full.lineAt(i).height()) << "line " << i;
    }
    // Every caret position, the end included, must sit at the same x in both layouts.
    for (int position = 0; position <= text.size(); ++position) {
        const QTextLine fullLine = full.lineForTextPosition(position);
        const QTextLine reducedLine = reduced.lineForTextPosition(position);
        ASSERT_TRUE(fullLine.isValid() && reducedLine.isValid());
        EXPECT_DOUBLE_EQ(reducedLine.cursorToX(position), fullLine.cursorToX(position)) << "position " << position;
    }
}

} // namespace
