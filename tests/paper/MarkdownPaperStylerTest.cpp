/*
 * Exercises the Markdown paper styler through a shown text view. Each test builds a Paper, which
 * sets up the view with a fixed base font and ink color, places the caret and runs a refresh. It
 * then reads back per-position character formats and per-block styles from the view's layout. Many
 * tests compare the result of a refresh with expected looks, or with a second Paper styled from
 * scratch on the same text and caret, so incremental work after caret moves and edits must match a
 * full styling. Further groups drive task checkboxes and table commands through clicks, menus and
 * undo, and check folded tables, folded pictures, the picture cache and thumbnail limits.
 */
#include "MarkdownPaperStyler.h"

#include <gtest/gtest.h>

#include "InkAttribute.h"
#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "MarkdownImages.h"
#include "MarkdownPaperElement.h"
#include "MarkdownPaperTable.h"
#include "MarkdownTableMenu.h"
#include "MarkdownTaskCheckboxTag.h"
#include "PaperTestSupport.h"
#include "UndoStepNames.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <memory>

namespace {

// The four ways a source character can be drawn, as read back from its format by Paper::look.
enum class Look { plain, hidden, dimmed, replaced };

// Maps a Look to a printable name so that EXPECT_STREQ failures show which look was found instead
// of an enum number.
const char *lookName(Look look)
{
    switch (look) {
    case Look::plain:
        return "plain";
    case Look::hidden:
        return "hidden";
    case Look::dimmed:
        return "dimmed";
    case Look::replaced:
        return "replaced";
    }
    // Only reached if a value outside the four enumerators is passed.
    return "?";
}

// The opaque ink color used as foreground of the base format; dimmed and quote looks are
// recognized by their alpha relative to this color's alpha.
const QColor ink(30, 28, 24);

/// A shown Markdown text view with a 16-point paper font, and a styler for it.
struct Paper {
    // Declared before the styler, so the styler is destroyed first while the view still exists.
    std::unique_ptr<InkTextView> view = std::make_unique<InkTextView>();
    MarkdownPaperStyler styler;

    // Builds a view sized 800 by 600 that treats its text as Markdown source, using a 16-point
    // face in the ink color, then puts the caret at the end of the text and styles once.
    explicit Paper(const QString &text)
    {
        QFont font(QStringLiteral("Nimbus Mono PS"));
        font.setPointSizeF(16);
        QTextCharFormat base;
        base.setFont(font);
        base.setForeground(ink);
        view->setUsesMarkdownSource(true);
        view->setFont(font);
        view->setBaseFormat(base);
        view->resize(800, 600);
        // The view is shown before the text is set, so layout and painting (grab, caretRect, mouse
        // clicks) work on real geometry.
        view->show();
        view->setPlainText(text);
        // With the caret at the end, only constructs touching the end of the text start out
        // revealed.
        caret(int(text.size()));
        refresh();
    }

    // Runs one styling pass; showingSource asks for raw source, reset forces the styler to start
    // over, and assets are passed on only when given so the styler's other overload is also
    // exercised.
    void refresh(
        bool showingSource = false, bool reset = false, std::optional<MarkdownPaperAssets> assets = {})
    {
        if (assets)
            styler.refresh(*view, showingSource, reset, *assets);
        else
            styler.refresh(*view, showingSource, reset);
    }
    // Sets a selection from anchor to position; anchor after position gives a backward selection,
    // which RevealCase uses.
    void select(int anchor, int position)
    {
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        view->setTextCursor(cursor);
    }
    void caret(int position) { select(position, position); }
    int caret() const { return view->textCursor().position(); }
    QTextCharFormat at(int position) const { return view->inkLayout()->formatAt(position); }
    // Classifies the format at a position: a hidden glyph wins over a replacement glyph, and only
    // then is the foreground alpha compared with 0.52 times the ink's alpha, within 0.01, to
    // detect dimmed syntax.
    Look look(int position) const
    {
        const QTextCharFormat format = at(position);
        if (format.hasProperty(InkAttribute::hiddenGlyph))
            return Look::hidden;
        if (format.hasProperty(InkAttribute::replacementGlyph))
            return Look::replaced;
        if (format.hasProperty(QTextFormat::ForegroundBrush)
            && qAbs(format.foreground().color().alphaF() - 0.52 * ink.alphaF()) < 0.01)
            return Look::dimmed;
        return Look::plain;
    }
    // Returns the paper element attached to the character at a position, or a null pointer when
    // the character is not folded into one.
    InkPaperElementPointer element(int position) const
    {
        return at(position).property(InkAttribute::paperElement).value<InkPaperElementPointer>();
    }
    // Collects the layout's style of every block in document order, so two papers can be compared
    // block by block with ==.
    QList<InkBlockStyle> blockStyles() const
    {
        QList<InkBlockStyle> styles;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
            styles.append(view->inkLayout()->blockStyle(block));
        return styles;
    }
    // The raw text keeps the paragraph separator between blocks, which is why callers replace it
    // with a newline before comparing with a QString source.
    QString text() const { return view->document()->toRawText(); }
};

// Encodes a solid dark cyan RGB32 image of the given size as PNG bytes in memory.
QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Wraps the PNG as a base64 data URL, so picture tests need no files on disk.
QString dataUrl(QSize size)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(size).toBase64());
}

// A PNG of 2 x 2 pixels whose header declares 30000 x 30000: as many bytes as png({2, 2}).
QByteArray hugeCanvas()
{
    // Byte offsets follow the PNG layout: 8 bytes of signature, then the IHDR chunk with a 4-byte
    // length at 8, its 4-byte type at 12 and 13 data bytes at 16 to 28.
    QByteArray huge = png({2, 2});
    const auto putBigEndian = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            huge[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
    };
    // Overwrites the width at 16 and the height at 20, leaving bit depth, color type and the rest
    // as png produced them.
    putBigEndian(16, 30000);
    putBigEndian(20, 30000);
    quint32 crc = 0xFFFFFFFF; // the IHDR chunk's checksum over its type and data
    // Standard PNG CRC-32, reflected, over bytes 12 to 28: the chunk type plus the 13 data bytes,
    // so a reader accepts the altered header.
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(huge[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The final complement is stored at offset 29, right after the IHDR data, where the chunk's
    // checksum lives.
    putBigEndian(29, ~crc);
    return huge;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Revealing syntax around the caret

struct RevealCase {
    // Label printed with a failing expectation to tell cases apart.
    const char *name;
    QString text;
    // The selection's anchor and position; equal values make a plain caret.
    int anchor;
    int position;
    // Source position whose look is checked after the refresh.
    int probe;
    Look expected;
};

class RevealTest : public testing::TestWithParam<RevealCase> { };

// Each case selects, refreshes once and checks one character's look, so every reveal rule is
// tested in isolation.
TEST_P(RevealTest, shows_syntax_dimmed_only_where_the_writer_is)
{
    const RevealCase &c = GetParam();
    Paper paper(c.text);
    paper.select(c.anchor, c.position);
    paper.refresh();
    EXPECT_STREQ(lookName(paper.look(c.probe)), lookName(c.expected)) << c.name;
}

// Positions in "## Title\nbody": the two number signs are 0 and 1, the blank 2, the line ends at 8
// and "body" starts at 9; "- item\n\nnext" puts "next" at 8 to 11, and "> quoted\n\nnext" at 10 to
// 13.
INSTANTIATE_TEST_SUITE_P(MarkdownPaperStyler, RevealTest,
    testing::Values(
        // "a **bold** b": delimiters at 2-3 and 8-9, the construct spans 2 to 10.
        RevealCase {"caret inside bold shows the opening pair", "a **bold** b", 5, 5, 2, Look::dimmed},
        RevealCase {"caret inside bold shows the closing pair", "a **bold** b", 5, 5, 9, Look::dimmed},
        RevealCase {"caret after the first asterisk counts as inside", "a **bold** b", 3, 3, 8, Look::dimmed},
        RevealCase {"caret before the first asterisk hides", "a **bold** b", 2, 2, 2, Look::hidden},
        RevealCase {"caret after the last asterisk hides", "a **bold** b", 10, 10, 9, Look::hidden},
        RevealCase {"a selection touching the construct reveals", "a **bold** b", 0, 3, 9, Look::dimmed},
        RevealCase {"a selection ending before it does not", "a **bold** b", 0, 2, 2, Look::hidden},
        RevealCase {"caret on a heading line shows its signs", "## Title\nbody", 6, 6, 0, Look::dimmed},
        RevealCase {"and the blank after them", "## Title\nbody", 8, 8, 2, Look::dimmed},
        RevealCase {"caret on another line hides them", "## Title\nbody", 11, 11, 1, Look::hidden},
        RevealCase {
            "a selection reaching into the heading line reveals", "## Title\nbody", 11, 7, 0, Look::dimmed},
        RevealCase {"a dash away from the caret is a bullet", "- item\n\nnext", 10, 10, 0, Look::replaced},
        RevealCase {"the dash on the caret's line is itself", "- item\n\nnext", 4, 4, 0, Look::dimmed},
        RevealCase {"quote bars away from the caret", "> quoted\n\nnext", 12, 12, 0, Look::replaced},
        RevealCase {"plain text stays plain", "plain words", 3, 3, 5, Look::plain}));

// In "# Title\n\n- item\n" the dash sits at 9, after the seven-character heading and two newlines,
// and is drawn as a replacement glyph with code point 0x2022.
TEST(MarkdownPaperStyler, replaces_a_bullet_with_its_symbol_and_draws_revealed_markers_in_the_paper_font)
{
    Paper paper(QStringLiteral("# Title\n\n- item\n"));
    EXPECT_EQ(paper.at(9).intProperty(InkAttribute::replacementGlyph), 0x2022);

    // Caret 4 lies inside "Title", so the heading's number sign at 0 is revealed.
    paper.caret(4);
    paper.refresh();
    // The number sign is dimmed in the plain 16-point face while the title is drawn 1.68 times as large.
    EXPECT_DOUBLE_EQ(paper.at(0).font().pointSizeF(), 16.0);
    // Position 3 is a letter of the title: 16 times 1.68 gives 26.88 points, drawn bold.
    EXPECT_NEAR(paper.at(3).font().pointSizeF(), 26.88, 1e-9);
    EXPECT_EQ(paper.at(3).font().weight(), QFont::Bold);
}

// The text puts a level-six heading in block 0, a quote in block 2 and a list item in block 4,
// with empty blocks between them.
TEST(MarkdownPaperStyler, gives_headings_quotes_lists_links_and_code_their_looks)
{
    const QString text
        = QStringLiteral("###### Small\n\n> quoted line\n\n- item\n\n[link](https://x.org) and `code`\n");
    Paper paper(text);
    // Fetches the layout's style for block number n, counting from zero.
    const auto block = [&](int number) {
        return paper.view->inkLayout()->blockStyle(paper.view->document()->findBlockByNumber(number));
    };

    // Position 8 is inside "Small": a level-six heading is only 1.08 times the 16-point base.
    EXPECT_NEAR(paper.at(8).font().pointSizeF(), 16 * 1.08, 1e-9);
    EXPECT_GT(block(0).spacingBefore, block(0).spacingAfter);
    EXPECT_GT(block(0).spacingAfter, 0);
    // headIndent above zero with firstLineHeadIndent at zero means continuation lines start
    // further in than the first line.
    EXPECT_GT(block(2).headIndent, 0); // wrapped quote lines hang
    EXPECT_EQ(block(2).firstLineHeadIndent, 0);
    EXPECT_GT(block(4).headIndent, 0);
    // Position 16 is the first letter of "quoted", after twelve heading characters, two newlines
    // and the "> " prefix; quote text is drawn at 0.82 of the ink's alpha.
    EXPECT_NEAR(paper.at(16).foreground().color().alphaF(), 0.82 * ink.alphaF(), 0.01);

    const int link = int(text.indexOf(QStringLiteral("link")));
    EXPECT_EQ(paper.at(link).underlineStyle(), QTextCharFormat::SingleUnderline);
    const int code = int(text.indexOf(QStringLiteral("code`")));
    EXPECT_TRUE(QFontInfo(paper.at(code).font()).fixedPitch());
    // Inline code is drawn in a fixed-pitch face at 0.92 of the base size, 14.72 points.
    EXPECT_NEAR(paper.at(code).font().pointSizeF(), 16 * 0.92, 1e-9);
    // Markdown emphasis is never stored as letter emphasis.
    EXPECT_FALSE(paper.at(link).hasProperty(InkAttribute::emphasis));
}

// ------------------------------------------------------------------------------------------------
// Writing only what differs

TEST(MarkdownPaperStyler, writes_nothing_when_nothing_changed_and_only_what_a_caret_move_reveals)
{
    // Forty two-line paragraphs, each with one bold and one italic construct, give many blocks to
    // skip or compare.
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("Line %1 with **bold** and *italic* words.\n\n").arg(i);
    Paper paper(text);

    // A second refresh with the same text and caret must neither rebuild nor write any block.
    paper.refresh();
    // lastTiming reports what the most recent refresh did: whether it rebuilt, and how many blocks
    // it compared and wrote.
    EXPECT_FALSE(paper.styler.lastTiming().rebuilt);
    EXPECT_EQ(paper.styler.lastTiming().blocksWritten, 0);

    // Moving within plain words reveals nothing: nothing is compared, nothing written.
    paper.caret(2);
    paper.refresh();
    paper.caret(4);
    paper.refresh();
    EXPECT_FALSE(paper.styler.lastTiming().rebuilt);
    EXPECT_EQ(paper.styler.lastTiming().blocksCompared, 0);
    EXPECT_EQ(paper.styler.lastTiming().blocksWritten, 0);

    // Into the bold word of the third line: that block alone is written.
    const int bold = int(text.indexOf(QStringLiteral("bold"), text.indexOf(QStringLiteral("Line 2"))));
    // bold + 1 is inside the word; bold - 1 is the second asterisk of the opening pair, hidden
    // until the caret enters the construct.
    paper.caret(bold + 1);
    paper.refresh();
    EXPECT_EQ(paper.styler.lastTiming().blocksWritten, 1);
    EXPECT_EQ(paper.look(bold - 1), Look::dimmed);

    // Out again: the same block goes back.
    paper.caret(0);
    paper.refresh();
    EXPECT_EQ(paper.styler.lastTiming().blocksWritten, 1);
    EXPECT_EQ(paper.look(bold - 1), Look::hidden);
}

TEST(MarkdownPaperStyler, foresees_what_the_next_caret_moves_reveal_and_the_move_draws_it_from_pictures)
{
    QString paragraph;
    for (int i = 0; i < 6; ++i)
        paragraph += QStringLiteral("words **bold%1** and *it%1* more ").arg(i);
    // One long paragraph of six bold and italic pairs between a short intro and tail, so caret
    // moves mostly reveal within that one block.
    const QString text = QStringLiteral("Intro\n\n") + paragraph + QStringLiteral("\n\nTail\n");
    Paper paper(text);
    InkLayoutManager *layout = paper.view->inkLayout();
    // At the edge of the bold word: nothing revealed yet, one step right reveals its markers.
    const int bold = int(text.indexOf(QStringLiteral("**bold3**")));
    paper.caret(bold);
    paper.refresh();
    ASSERT_EQ(paper.look(bold), Look::hidden);
    // Painted twice, the second time from the pictures made of the lines.
    const auto paint = [&] { return paper.view->viewport()->grab().toImage(); };
    paint();
    const QImage before = paint();
    const QList<InkBlockStyle> styles = paper.blockStyles();
    const QString source = paper.text();
    const qsizetype pictures = layout->linePictureCount();

    // calls counts every foresee call including the final one that returns false, so three
    // productive calls make four.
    int calls = 1;
    while (paper.styler.foresee(*paper.view))
        ++calls;
    EXPECT_EQ(calls, 4) << "down, up, right and left, one at a time";
    EXPECT_FALSE(paper.styler.foresee(*paper.view)) << "all foreseen from this caret";
    // Foreseeing must leave block styles, text, looks and the painted image as they were; its only
    // visible effect is more line pictures in the layout.
    EXPECT_EQ(paper.blockStyles(), styles);
    EXPECT_EQ(paper.text(), source);
    EXPECT_EQ(paper.look(bold), Look::hidden);
    EXPECT_EQ(paint(), before);
    const qsizetype foreseen = layout->linePictureCount();
    EXPECT_GT(foreseen, pictures);

    // One step right puts the caret inside the construct: one block is written and its markers are
    // dimmed.
    paper.caret(bold + 1);
    paper.refresh();
    EXPECT_EQ(paper.styler.lastTiming().blocksWritten, 1);
    EXPECT_EQ(paper.look(bold), Look::dimmed);
    // Lines laid out anew would be pictured at their second paint; these were pictured already.
    paint();
    paint();
    EXPECT_EQ(layout->linePictureCount(), foreseen);

    // A selection foresees nothing.
    paper.select(bold, bold + 4);
    paper.refresh();
    EXPECT_FALSE(paper.styler.foresee(*paper.view));
    EXPECT_EQ(layout->linePictureCount(), foreseen);
}

TEST(MarkdownPaperStyler, an_edit_in_one_paragraph_rewrites_only_that_paragraph)
{
    // Thirty heading and paragraph pairs; each paragraph holds bold text and a link.
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("# Heading %1\n\nSome **bold** text with a [link](x).\n\n").arg(i);
    Paper paper(text);
    const QList<InkBlockStyle> before = paper.blockStyles();

    // The paragraph following "Heading 12", edited by inserting one letter in front of "Some".
    const int at = int(text.indexOf(QStringLiteral("Some"), text.indexOf(QStringLiteral("Heading 12"))));
    QTextCursor cursor(paper.view->document());
    cursor.setPosition(at);
    cursor.insertText(QStringLiteral("Z"));
    paper.refresh();
    // A text change makes the refresh rebuild, yet at most one block is handed to the layout
    // again.
    EXPECT_TRUE(paper.styler.lastTiming().rebuilt);
    EXPECT_LE(paper.styler.lastTiming().blocksWritten, 1);
    const QList<InkBlockStyle> after = paper.blockStyles();
    ASSERT_EQ(after.size(), before.size());
    // Counts blocks whose style changed; the edited paragraph's format ranges shift by one and
    // every other block must compare equal.
    int differing = 0;
    for (qsizetype i = 0; i < after.size(); ++i)
        differing += after[i] == before[i] ? 0 : 1;
    EXPECT_EQ(differing, 1); // the edited paragraph's ranges moved by one
}

TEST(MarkdownPaperStyler, after_edits_the_paper_looks_as_if_styled_from_scratch)
{
    // Twelve sections, each a heading, a bold paragraph, a task item and a quote line, so edits
    // can join, split and open constructs.
    QString text;
    for (int i = 0; i < 12; ++i)
        text
            += QStringLiteral("## Part %1\n\nSome **bold** text.\n\n- [ ] task %1\n> quoted *%1*\n\n").arg(i);
    // A named edit made of steps applied one after another to the same document.
    struct Edit {
        const char *name;
        QList<std::pair<QString, QString>> steps; // insert text after the first match of a needle
    };
    // Cases cover a new paragraph, a break inside a heading, two distant edits before one refresh,
    // an emphasis left open and plain typing.
    const QList<Edit> edits = {
        {"a new styled paragraph in the middle",
            {{QStringLiteral("task 5\n"), QStringLiteral("\nnew **b** and `c`\n")}}},
        {"a line break inside a heading", {{QStringLiteral("## Pa"), QStringLiteral("\n")}}},
        {"two edits far apart in one pass",
            {{QStringLiteral("task 9"), QStringLiteral("\n- item")},
                {QStringLiteral("Part 1\n"), QStringLiteral("**")}}},
        {"opening an emphasis that runs on", {{QStringLiteral("Some"), QStringLiteral("*")}}},
        {"words typed into a plain paragraph",
            {{QStringLiteral("Some **bold"), QStringLiteral("er** and *more")}}},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        Paper paper(text);
        QString expected = text;
        // Each insertion goes right after the first match of its needle in the expected text,
        // which mirrors the document's content, so positions agree after earlier steps.
        for (const auto &[needle, inserted] : edit.steps) {
            const int at = int(expected.indexOf(needle)) + int(needle.size());
            QTextCursor cursor(paper.view->document());
            cursor.setPosition(at);
            cursor.insertText(inserted);
            expected.insert(at, inserted);
        }
        // The caret goes to the end so both papers reveal the same constructs.
        paper.caret(int(expected.size()));
        paper.refresh();
        // Headings, lists and line breaks are scanned again as far as they reach, not whole.
        EXPECT_TRUE(paper.styler.lastTiming().rescanned);
        // A paper built from the expected text is the reference for the incrementally styled one.
        Paper fresh(expected);
        EXPECT_EQ(paper.blockStyles(), fresh.blockStyles());
    }
}

TEST(MarkdownPaperStyler, typing_through_paragraphs_keeps_the_paper_as_if_styled_from_scratch)
{
    // Paragraphs and list items rescanned alone, next to headings, quotes and code that are not; keys
    // that open and close emphasis, break lines and make paragraphs.
    QString text;
    // Six sections, each with a heading, a two-line paragraph, another paragraph, a list item, a
    // quote and a fenced code block.
    for (int i = 0; i < 6; ++i) {
        text
            += QStringLiteral("## Part %1\n\nA paragraph with **bold** and a [link](x).\nIts second line.\n\n"
                              "Another *one* here.\n\n- an item\n\n> a quote\n\n```\ncode\n```\n\n")
                   .arg(i);
    }
    Paper paper(text);
    // A fixed seed makes the 120 steps the same on every run, so a failing step number can be
    // replayed.
    QRandomGenerator random(8);
    // Single keys that can open or close emphasis, code, links, line breaks and paragraphs.
    const QStringList keys {
        u"a"_qs, u" "_qs, u"*"_qs, u"**"_qs, u"`"_qs, u"\n"_qs, u"\n\n"_qs, u"["_qs, u"]"_qs};
    int rescanned = 0;
    for (int step = 0; step < 120; ++step) {
        // Somewhere in a paragraph's text.
        const QString current = paper.text().replace(QChar::ParagraphSeparator, u'\n');
        // Searches one of three paragraph words, rotating per step, from a random start; -1 means
        // no match after that start.
        int at = int(current.indexOf(QStringList {u"Another"_qs, u"second"_qs, u"an item"_qs}[step % 3],
            random.bounded(int(current.size()))));
        if (at < 0)
            at = int(current.indexOf(u"A paragraph"_qs));
        // Moves one to five characters into the found words, because bounded excludes its upper
        // bound.
        at += random.bounded(1, 6);
        QTextCursor cursor(paper.view->document());
        cursor.setPosition(at);
        // Every fifth step, steps 4, 9 and so on, deletes a character instead of typing.
        if (step % 5 == 4)
            cursor.deletePreviousChar();
        else
            cursor.insertText(keys[random.bounded(int(keys.size()))]);
        paper.refresh();
        rescanned += paper.styler.lastTiming().rescanned ? 1 : 0;
        // The reference paper gets the same text and caret and is refreshed so its revealed
        // markers match.
        Paper fresh(paper.text().replace(QChar::ParagraphSeparator, u'\n'));
        fresh.caret(paper.caret());
        fresh.refresh();
        ASSERT_EQ(paper.blockStyles(), fresh.blockStyles()) << "step " << step;
    }
    // More than 20 of the 120 refreshes must have used the rescanning path rather than a full
    // styling.
    EXPECT_GT(rescanned, 20);
}

TEST(MarkdownPaperStyler, random_edits_keep_styles_folds_and_block_lists_as_a_fresh_styling_makes_them)
{
    // Every kind of block, definitions and footnotes, tables, pictures and task lists; keys,
    // deletions across blocks and pastes, each followed by the incremental styling and compared
    // with one from scratch.
    QString text;
    // One small inline data-URL picture, placed in every section.
    const QString picture = QStringLiteral("![p](") + dataUrl({8, 8}) + QStringLiteral(")");
    // Four sections, each with footnotes, reference links, tasks with nesting, a quote, a table, a
    // picture and a code block.
    for (int i = 0; i < 4; ++i) {
        text += QStringLiteral(
            "## Part %1\n\nA paragraph[^n%1] with **bold** and a [link][r%1].\nIts second line.\n\n"
            "- [ ] a task\n- [x] done *it*\n  - nested\n\n> a quote\n> more\n\n"
            "| a | b |\n|---|---|\n| 1 | `2` |\n\nSee %2 here.\n\n```\ncode\n```\n\n[^n%1]: The note.\n\n")
                    .arg(i)
                    .arg(picture);
    }
    // Definitions for the reference links r0 to r3 used in the sections.
    text += QStringLiteral("[r0]: /a\n[r1]: /b\n[r2]: /c\n[r3]: /d\n");
    Paper paper(text);
    // Fixed seed for reproducible steps.
    QRandomGenerator random(24);
    // Keys include table pipes, task prefixes, fences, footnote references, link definitions and
    // quote prefixes, so block kinds appear and vanish.
    const QStringList keys {u"a"_qs, u" "_qs, u"*"_qs, u"`"_qs, u"\n"_qs, u"\n\n"_qs, u"["_qs, u"]"_qs,
        u"|"_qs, u"- [ ] "_qs, u"```\n"_qs, u"[^n1]"_qs, u"]: /x"_qs, u"> "_qs};
    // Flattens the block map into lists per block: start position, markers, reveal candidates,
    // folds and checkboxes, so two maps compare with ==.
    const auto lists = [](const PaperBlockMap &map) {
        QList<QList<int>> all;
        for (int block = 0; block < map.count(); ++block) {
            const auto list
                = [&](std::span<const int> items) { return QList<int>(items.begin(), items.end()); };
            all << QList<int> {map.start(block)} << list(map.markers(block))
                << list(map.revealCandidates(block)) << list(map.folds(block)) << list(map.checkboxes(block));
        }
        return all;
    };
    // Gathers each fold's source range, its elements' ranges and, when the first element draws a
    // table, the table's row and separator ranges.
    const auto foldRanges = [](const MarkdownPaperStyler &styler) {
        QList<std::pair<qsizetype, qsizetype>> ranges;
        for (const MarkdownPaperStyler::Fold &fold : styler.folds()) {
            ranges.append({fold.range.location, fold.range.length});
            for (const auto &element : fold.elements)
                ranges.append({element->sourceLocation(), element->sourceLength()});
            // The drawn table's source, which the cell editor and the table menu edit by.
            if (const auto table = fold.elements.first()->table()) {
                for (const auto &row : table->source().rows)
                    ranges.append({row.source.range.location, row.source.range.length});
                ranges.append({table->source().separator.location, table->source().separator.length});
            }
        }
        return ranges;
    };
    // Elements are made anew by a fresh styling: they compare by what they draw and where.
    const auto comparable = [](QList<InkBlockStyle> styles) {
        for (InkBlockStyle &style : styles) {
            for (QTextLayout::FormatRange &range : style.formats) {
                const auto element
                    = range.format.property(InkAttribute::paperElement).value<InkPaperElementPointer>();
                if (element) {
                    range.format.setProperty(InkAttribute::paperElement,
                        QStringLiteral("%1 %2+%3")
                            .arg(int(element->kind()))
                            .arg(element->sourceLocation())
                            .arg(element->sourceLength()));
                }
            }
        }
        return styles;
    };
    int followed = 0;
    for (int step = 0; step < 160; ++step) {
        const QString current = paper.text().replace(QChar::ParagraphSeparator, u'\n');
        // The edit point may equal the text length, so edits at the very end are covered too.
        const int at = random.bounded(int(current.size()) + 1);
        QTextCursor cursor(paper.view->document());
        cursor.setPosition(at);
        switch (step % 8) {
        // Removes one to eleven characters, clamped to the text end; removing a newline joins two
        // blocks.
        case 5: // a deletion that may join blocks
            cursor.setPosition(
                std::min(at + random.bounded(1, 12), int(current.size())), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        case 7: { // a stretch of the text pasted elsewhere
            // Inserts up to 59 characters copied from a random place, which can paste half
            // constructs elsewhere.
            const int from = random.bounded(int(current.size()));
            cursor.insertText(current.mid(from, random.bounded(1, 60)));
            break;
        }
        default:
            cursor.insertText(keys[random.bounded(int(keys.size()))]);
        }
        // The caret follows the edit so both papers reveal around the same place.
        paper.caret(cursor.position());
        paper.refresh();
        followed += paper.styler.lastTiming().followed ? 1 : 0;
        // The styler's own copy of the source must track the document after every edit.
        ASSERT_EQ(paper.styler.source(), paper.text().replace(QChar::ParagraphSeparator, u'\n'));
        Paper fresh(paper.text().replace(QChar::ParagraphSeparator, u'\n'));
        fresh.caret(paper.caret());
        fresh.refresh();
        // Styles, block lists, fold ranges and the expanded state must all equal those of a fresh
        // styling of the same text and caret.
        ASSERT_EQ(comparable(paper.blockStyles()), comparable(fresh.blockStyles())) << "step " << step;
        ASSERT_EQ(lists(paper.styler.blockMap()), lists(fresh.styler.blockMap())) << "step " << step;
        ASSERT_EQ(foldRanges(paper.styler), foldRanges(fresh.styler)) << "step " << step;
        ASSERT_EQ(paper.styler.expanded(), fresh.styler.expanded()) << "step " << step;
    }
    // Most edits were followed rather than styled whole.
    EXPECT_GT(followed, 80);
}

// ------------------------------------------------------------------------------------------------
// The text is never changed

TEST(MarkdownPaperStyler, styling_a_corpus_leaves_the_text_undo_and_modified_state_untouched)
{
    QStringList files;
    // Every Markdown file under two test data folders is styled.
    for (const char *folder : {"/paper", "/markdown/corpus"}) {
        QDirIterator it(QStringLiteral(WENDLE_TEST_DATA) + QLatin1String(folder), {QStringLiteral("*.md")});
        while (it.hasNext())
            files.append(it.next());
    }
    ASSERT_FALSE(files.isEmpty());
    for (const QString &path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QString source = QString::fromUtf8(file.readAll());
        // Line endings are reduced to newlines so the source length matches the document's
        // character count.
        source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        Paper paper(source);
        const QString before = paper.text();
        const QByteArray bytes = before.toUtf8();
        // Clears the modified flag after construction, so any later text change by styling would
        // set it again.
        paper.view->document()->setModified(false);
        // Moves the caret every fifth character and refreshes, so every construct gets revealed
        // and hidden.
        for (int position = 0; position <= source.size(); position += 5) {
            paper.caret(position);
            paper.refresh();
        }
        // Ends with a whole-text selection, raw source mode and a forced reset, the remaining ways
        // of calling refresh.
        paper.select(0, int(source.size()));
        paper.refresh();
        paper.refresh(true);
        paper.refresh(false, true);
        // Compares UTF-8 bytes so a change in any character, including the paragraph separators,
        // is caught.
        EXPECT_EQ(paper.text().toUtf8(), bytes) << path.toStdString();
        EXPECT_FALSE(paper.view->document()->isModified()) << path.toStdString();
        EXPECT_FALSE(paper.view->document()->isUndoAvailable()) << path.toStdString();
    }
}

TEST(MarkdownPaperStyler, raw_source_shows_plain_paper_and_leaving_it_restores_the_same_styling)
{
    // A small document with a heading, bold, code, a task and a quote, so the first block is
    // styled.
    Paper paper(QStringLiteral("# Title\n\nSome **bold** and `code`.\n\n- [ ] task\n> quote\n"));
    const QList<InkBlockStyle> styled = paper.blockStyles();
    ASSERT_FALSE(styled.first().isEmpty());

    // showingSource true leaves every block unstyled, keeps no markers and draws the number sign
    // plainly.
    paper.refresh(true);
    for (const InkBlockStyle &style : paper.blockStyles())
        EXPECT_TRUE(style.isEmpty());
    EXPECT_TRUE(paper.styler.markers().isEmpty());
    EXPECT_EQ(paper.look(0), Look::plain);

    // Back to styled paper: the block styles equal those from before, compared with ==.
    paper.refresh(false);
    EXPECT_EQ(paper.blockStyles(), styled);
}

// ------------------------------------------------------------------------------------------------
// Task checkboxes

TEST(MarkdownPaperStyler, clicking_a_checkbox_toggles_it_as_one_undo_step_without_moving_the_caret)
{
    // Two task items; the second line starts at 16, so its bracket is at 18.
    const QString text = QStringLiteral("- [ ] open task\n- [x] done task\n");
    Paper paper(text);
    // The checkbox tag carried by the opening bracket at 2 records the values {3, 1, false}.
    const auto tag = paper.at(2).property(InkAttribute::taskCheckbox).value<MarkdownTaskCheckboxTag>();
    EXPECT_EQ(tag, (MarkdownTaskCheckboxTag {3, 1, false}));
    // The unchecked and checked boxes are drawn with the replacement code points 0x2610 and
    // 0x2611.
    EXPECT_EQ(paper.at(2).intProperty(InkAttribute::replacementGlyph), 0x2610);
    EXPECT_EQ(paper.at(18).intProperty(InkAttribute::replacementGlyph), 0x2611);

    // Clicks three points right of the centre of the caret rectangle at the given bracket,
    // converted from document to viewport coordinates by subtracting both scroll offsets.
    const auto click = [&](int bracket) {
        const QRectF box = paper.view->inkLayout()->caretRect(bracket);
        const QPoint point = (box.center() + QPointF(3, 0)).toPoint()
            - QPoint(paper.view->horizontalScrollBar()->value(), paper.view->verticalScrollBar()->value());
        QTest::mouseClick(paper.view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    };
    // The caret stays on the second line, so the first line's box stays drawn.
    paper.caret(20);
    // The click writes an x into the first box while the caret stays at 20.
    click(2);
    EXPECT_TRUE(paper.text().startsWith(QStringLiteral("- [x] open task")));
    EXPECT_EQ(paper.caret(), 20);

    // The refresh picks up the new state, so the first box is now drawn with the checked code
    // point before the second click.
    paper.refresh();
    EXPECT_EQ(paper.at(2).intProperty(InkAttribute::replacementGlyph), 0x2611);
    click(2);
    EXPECT_TRUE(paper.text().startsWith(QStringLiteral("- [ ] open task")));

    // Each click is one step: two undos bring back the original and nothing more is left.
    paper.view->undoEdit();
    EXPECT_TRUE(paper.text().startsWith(QStringLiteral("- [x] open task")));
    paper.view->undoEdit();
    EXPECT_TRUE(paper.text().startsWith(QStringLiteral("- [ ] open task")));
    EXPECT_FALSE(paper.view->document()->isUndoAvailable());
}

TEST(MarkdownPaperStyler, an_edit_above_task_boxes_leaves_them_as_written_and_they_still_toggle)
{
    // Two task items below an intro paragraph and a blank line.
    const QString text = QStringLiteral("intro\n\n- [ ] open task\n- [x] done task\n");
    Paper paper(text);
    QTextCursor cursor(paper.view->document());
    // A cursor made from the document starts at 0, so "more " goes in front of "intro" and the
    // task lines move by five.
    cursor.insertText(QStringLiteral("more "));
    paper.refresh();
    // The boxes moved with their lines; nothing in their blocks looks different.
    EXPECT_EQ(paper.styler.lastTiming().blocksWritten, 0);

    // The box of a later line toggles that line's box, where the text now has it.
    const int second = int(paper.text().indexOf(QStringLiteral("- [x]"))) + 2;
    // Caret at 0 keeps the task lines unrevealed, so their boxes are drawn and can be clicked.
    paper.caret(0);
    paper.refresh();
    const QRectF box = paper.view->inkLayout()->caretRect(second);
    const QPoint point = (box.center() + QPointF(3, 0)).toPoint()
        - QPoint(paper.view->horizontalScrollBar()->value(), paper.view->verticalScrollBar()->value());
    QTest::mouseClick(paper.view->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    // Only the second box changes: its x becomes a blank.
    EXPECT_EQ(paper.text().replace(QChar::ParagraphSeparator, u'\n'),
        QStringLiteral("more intro\n\n- [ ] open task\n- [ ] done task\n"));
}

// ------------------------------------------------------------------------------------------------
// Tables

TEST(MarkdownPaperStyler, folds_a_table_into_rows_and_arrow_keys_skip_over_it)
{
    // "intro\n\n" is seven characters, so the table starts at 7, followed by its separator line
    // and one body row.
    const QString text = QStringLiteral("intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nafter");
    Paper paper(text);
    const int table = 7;
    const int separator = int(text.indexOf(QStringLiteral("|---")));
    const int body = int(text.indexOf(QStringLiteral("| 1")));
    // The header line, separator line and body line each map to an element of the matching kind.
    ASSERT_TRUE(paper.element(table));
    EXPECT_EQ(paper.element(table)->kind(), InkPaperElement::Kind::row);
    EXPECT_EQ(paper.element(separator)->kind(), InkPaperElement::Kind::separator);
    EXPECT_EQ(paper.element(body)->kind(), InkPaperElement::Kind::row);
    // Table source is hidden: table + 2 is the letter "a".
    EXPECT_EQ(paper.look(table + 2), Look::hidden);
    EXPECT_GT(paper.element(table)->size(600).height(), 10);

    // Down from above: past the table, to the line after it.
    paper.caret(2);
    paper.refresh();
    // Stepping into the table from above moves the caret past it, to the empty line just before
    // "after".
    paper.caret(table + 1);
    paper.refresh();
    EXPECT_EQ(paper.caret(), int(text.indexOf(QStringLiteral("\n\nafter"))) + 1);
    // The table stays folded however the caret stands.
    EXPECT_TRUE(paper.element(table));

    // Up from below: in front of it.
    paper.caret(int(text.size()));
    paper.refresh();
    // Entering the body row from below moves the caret to 6, the empty line in front of the table.
    paper.caret(body + 3);
    paper.refresh();
    EXPECT_EQ(paper.caret(), table - 1);
}

TEST(MarkdownPaperStyler, an_edit_above_a_table_moves_its_elements_instead_of_rebuilding_them)
{
    // Same layout as above: the header row starts at 7.
    const QString text = QStringLiteral("intro\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nafter");
    Paper paper(text);
    const InkPaperElementPointer header = paper.element(7);
    ASSERT_TRUE(header);

    QTextCursor cursor(paper.view->document());
    // Five characters at the start shift the header row from 7 to 12.
    cursor.insertText(QStringLiteral("more "));
    paper.refresh();
    // The element at the new position is the same object, its source location updated rather than
    // rebuilt.
    EXPECT_EQ(paper.element(12), header);
    EXPECT_EQ(header->sourceLocation(), 12);
    // Only the edited line was handed to the layout again.
    EXPECT_EQ(paper.styler.lastTiming().blocksWritten, 0);
    // The table behind the element also reports its source range starting at 12.
    const auto table = header.dynamicCast<MarkdownPaperElement>()->table();
    EXPECT_EQ(table->source().range.location, 12);

    // A changed table is built anew.
    cursor.setPosition(int(text.indexOf(QStringLiteral("| 1"))) + 7);
    cursor.insertText(QStringLiteral("9"));
    paper.refresh();
    // A different element object at 12 shows the changed table was built anew.
    EXPECT_NE(paper.element(12), header);
}

TEST(MarkdownPaperStyler, a_cell_edit_that_keeps_the_columns_restyles_only_its_row)
{
    // The header cell "name" is wider than the body cells, with two body rows.
    const QString text = QStringLiteral("intro\n\n| name | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\nafter");
    const int header = 7;
    const int edited = int(text.indexOf(QStringLiteral("| 1")));
    const int below = int(text.indexOf(QStringLiteral("| 3")));
    Paper paper(text);
    const InkPaperElementPointer headerRow = paper.element(header);
    const InkPaperElementPointer editedRow = paper.element(edited);
    const InkPaperElementPointer belowRow = paper.element(below);
    ASSERT_TRUE(headerRow && editedRow && belowRow);

    // "1" becomes "12", still narrower than "name": the columns keep their widths.
    QTextCursor cursor(paper.view->document());
    // edited + 3 is just after the "1" of the first body row.
    cursor.setPosition(edited + 3);
    cursor.insertText(QStringLiteral("2"));
    paper.refresh();
    // Rows other than the edited one keep their element objects; the row below moves one character
    // later.
    EXPECT_EQ(paper.element(header), headerRow);
    EXPECT_EQ(paper.element(below + 1), belowRow);
    EXPECT_EQ(belowRow->sourceLocation(), below + 1);
    ASSERT_TRUE(paper.element(edited));
    EXPECT_NE(paper.element(edited), editedRow);
    // Only the edited row's block is written again.
    EXPECT_EQ(paper.styler.lastTiming().blocksWritten, 1);
    // Every row is drawn by the table as it reads now.
    const auto table = headerRow.dynamicCast<MarkdownPaperElement>()->table();
    EXPECT_EQ(paper.element(edited).dynamicCast<MarkdownPaperElement>()->table(), table);
    EXPECT_EQ(belowRow.dynamicCast<MarkdownPaperElement>()->table(), table);
    // Row 1, column 0 of the shared table's contents holds the new cell text "12".
    EXPECT_EQ(table->contents()[1][0].text, QStringLiteral("12"));
}

TEST(MarkdownPaperStyler, each_table_command_runs_through_the_editor_as_one_undo_step)
{
    // "Before\n\n" is eight characters, so the table starts at 8; its first column is centred.
    const QString text = QStringLiteral("Before\n\n| a | b |\n|:-:|---|\n| 1 | 2 |\n| 3 | 4 |\n\nAfter\n");
    const int table = 8;
    // Every table command is tried on a fresh paper and must apply as one undo step.
    for (const MarkdownTableCommand &command : MarkdownTableCommand::allCases()) {
        SCOPED_TRACE(command.rawValue().toStdString());
        Paper paper(text);
        paper.caret(int(text.size()));
        // Parses the same text to compute the edit the command should make at row 1, column 0,
        // giving the expected text.
        const MarkdownPaperMarkup markup(text);
        ASSERT_EQ(markup.tables.size(), 1);
        const auto edit = command.replacement(text, markup.tables.first(), 1, 0);
        ASSERT_TRUE(edit);
        QString expected = text;
        expected.replace(edit->range.location, edit->range.length, edit->text);

        // Runs the command through the menu's apply at the table start, for row 1, column 0.
        ASSERT_TRUE(MarkdownTableMenu::apply(*paper.view, table, 1, 0, command));
        // The undo step is named after the command's raw value.
        EXPECT_EQ(paper.view->undoStepNames()->undoName(), command.rawValue()) << "the Edit menu's Undo";
        // Only the first expected.size() characters are compared, with paragraph separators turned
        // into newlines.
        EXPECT_EQ(paper.text().replace(QChar::ParagraphSeparator, u'\n').left(expected.size()), expected);
        EXPECT_NE(expected, text);
        // A caret after the table moves with the text after it.
        EXPECT_EQ(paper.caret(), int(expected.size()));
        paper.refresh();
        EXPECT_TRUE(paper.element(table)) << "the changed table is folded again";

        paper.view->undoEdit();
        // One undo brings back the original text and leaves nothing else to undo.
        EXPECT_EQ(paper.text().replace(QChar::ParagraphSeparator, u'\n').left(text.size()), text);
        EXPECT_FALSE(paper.view->document()->isUndoAvailable());
    }
}

TEST(MarkdownPaperStyler, a_table_command_that_does_not_apply_changes_nothing)
{
    // A table of one column with a header and one body row.
    const QString text = QStringLiteral("| a |\n|---|\n| 1 |\n");
    Paper paper(text);
    // Deleting the header row and deleting the only column both return false.
    EXPECT_FALSE(MarkdownTableMenu::apply(*paper.view, 0, 0, 0, MarkdownTableCommand::deleteRow));
    EXPECT_FALSE(MarkdownTableMenu::apply(*paper.view, 0, 1, 0, MarkdownTableCommand::deleteColumn));
    EXPECT_FALSE(
        MarkdownTableMenu::apply(*paper.view, 3, 1, 0, MarkdownTableCommand::rowBelow)); // no table there
    // None of the three calls may leave an undo step.
    EXPECT_FALSE(paper.view->document()->isUndoAvailable());
}

TEST(MarkdownPaperStyler, the_table_menu_lists_the_commands_and_disables_those_that_do_not_apply)
{
    Paper paper(QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n"));
    // The element hit at position 0 is the header row, which the menu is built for.
    const std::optional<PaperHit> hit = paper.view->inkLayout()->paperElementAt(0);
    ASSERT_TRUE(hit);
    std::unique_ptr<QMenu> menu(
        MarkdownTableMenu::create(*paper.view, *hit, hit->frame.topLeft() + QPointF(2, 2)));
    ASSERT_TRUE(menu);
    QStringList titles;
    QStringList disabled;
    // Separators are skipped, so titles and disabled list only commands.
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        titles.append(action->text());
        if (!action->isEnabled())
            disabled.append(action->text());
    }
    EXPECT_EQ(titles,
        QStringList({"Insert Row Above", "Insert Row Below", "Delete Row", "Insert Column Left",
            "Insert Column Right", "Delete Column", "Align Column Left", "Center Column",
            "Align Column Right"}));
    // On the header row, inserting a row above it and deleting it are disabled.
    EXPECT_EQ(disabled, QStringList({"Insert Row Above", "Delete Row"}));

    // Choosing an item edits the table.
    menu->actions().at(1)->trigger();
    EXPECT_EQ(paper.view->document()->blockCount(), 5);
}

// ------------------------------------------------------------------------------------------------
// Pictures

TEST(MarkdownPaperStyler, a_picture_is_folded_until_the_caret_enters_its_source)
{
    // A 300 by 100 picture given as a data URL, followed by an empty line and "next".
    const QString text = QStringLiteral("![pic](") + dataUrl({300, 100}) + QStringLiteral(")\n\nnext");
    Paper paper(text);
    ASSERT_TRUE(paper.element(0));
    EXPECT_EQ(paper.element(0)->kind(), InkPaperElement::Kind::image);
    // The picture is narrower than 600 and lower than 440, so it keeps its own size.
    EXPECT_EQ(paper.element(0)->size(600), QSizeF(300, 100));
    // Position 5 falls inside the picture's source and is hidden.
    EXPECT_EQ(paper.look(5), Look::hidden);

    // Caret 3 inside the source unfolds the picture: no element, plain text, and no rebuild.
    paper.caret(3);
    paper.refresh();
    EXPECT_FALSE(paper.element(0));
    EXPECT_EQ(paper.look(5), Look::plain);
    EXPECT_FALSE(paper.styler.lastTiming().rebuilt);
}

TEST(MarkdownPaperStyler, a_missing_picture_shows_its_source_until_it_can_be_read)
{
    // A temporary folder holds the document's location; the picture file is not written yet.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    MarkdownPaperAssets assets;
    assets.documentURL = QUrl::fromLocalFile(folder.filePath(QStringLiteral("doc.md")));
    // "Look: " is six characters, so the picture's source starts at 6 and 8 is the letter inside
    // the brackets.
    Paper paper(QStringLiteral("Look: ![p](pic.png)\n"));
    paper.refresh(false, false, assets);
    // While the file cannot be read there is no element and the source stays plain.
    EXPECT_FALSE(paper.element(6));
    EXPECT_EQ(paper.look(8), Look::plain);

    QFile file(folder.filePath(QStringLiteral("pic.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png({40, 30}));
    file.close();
    // reset is true here, so the styler looks at the picture again now that the file exists.
    paper.refresh(false, true, assets);
    ASSERT_TRUE(paper.element(6));
    EXPECT_EQ(paper.element(6)->size(600), QSizeF(40, 30));
    // The image cache keys the picture by its destination as written in the source.
    EXPECT_TRUE(paper.styler.imageCache().contains(QStringLiteral("pic.png")));

    // Another document location forgets what was read for the old one.
    MarkdownPaperAssets moved;
    // A document location where pic.png has not been written.
    moved.documentURL = QUrl::fromLocalFile(QDir::temp().filePath(QStringLiteral("elsewhere/doc.md")));
    paper.refresh(false, false, moved);
    EXPECT_FALSE(paper.styler.imageCache().contains(QStringLiteral("pic.png")));
    EXPECT_FALSE(paper.element(6));
}

TEST(MarkdownPaperImages, makes_thumbnails_within_the_size_limits_and_refuses_huge_canvases)
{
    // Width above 1440 is scaled to 1440 with the ratio kept: 3000 by 1000 becomes 1440 by 480.
    EXPECT_EQ(MarkdownPaperImages::thumbnail(png({3000, 1000})).size(), QSize(1440, 480));
    // Height above 1440 is scaled the same way: 500 by 2880 becomes 250 by 1440.
    EXPECT_EQ(MarkdownPaperImages::thumbnail(png({500, 2880})).size(), QSize(250, 1440));
    EXPECT_EQ(MarkdownPaperImages::thumbnail(png({100, 50})).size(), QSize(100, 50));
    // Bytes that are no picture give a null image.
    EXPECT_TRUE(MarkdownPaperImages::thumbnail("not a picture").isNull());

    // A small file declaring 30000 x 30000 pixels is refused from its header alone.
    QByteArray huge = hugeCanvas();
    QBuffer buffer(&huge);
    buffer.open(QIODevice::ReadOnly);
    // QImageReader reports the forged 30000 by 30000 size from the header, confirming the checksum
    // is accepted.
    ASSERT_EQ(QImageReader(&buffer).size(), QSize(30000, 30000));
    EXPECT_TRUE(MarkdownPaperImages::thumbnail(huge).isNull());
}

TEST(MarkdownPaperImages, caches_by_destination_within_its_cost_limit)
{
    // A fresh cache and a resolver whose byte budget shows whether a picture is read.
    MarkdownPaperImages images;
    MarkdownImages resolver;
    const QString url = dataUrl({1440, 1440});
    const QImage first = images.image(url, resolver);
    ASSERT_FALSE(first.isNull());
    // The cache's cost is the decoded image's bytes: bytesPerLine times height.
    EXPECT_EQ(images.totalCost(), qsizetype(first.bytesPerLine()) * first.height());
    const qint64 remaining = resolver.remainingBytes();
    // Asking again returns the same image, equal cacheKey, without spending the resolver's budget.
    EXPECT_EQ(images.image(url, resolver).cacheKey(), first.cacheKey());
    EXPECT_EQ(resolver.remainingBytes(), remaining) << "a cached picture is not read again";

    // Six pictures of 8 MiB each do not fit into 32 MiB: the oldest go.
    MarkdownImages more;
    // Five more pictures, heights 1439 down to 1435, so each data URL differs.
    for (int i = 0; i < 5; ++i)
        images.image(dataUrl({1440, 1440 - i - 1}), more);
    EXPECT_LE(images.totalCost(), MarkdownPaperImages::costLimit);
    // The cost stays within costLimit, and the first picture is gone.
    EXPECT_FALSE(images.contains(url));
}

TEST(MarkdownPaperImages, remembers_a_picture_that_failed_until_its_file_changes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QUrl document = QUrl::fromLocalFile(folder.filePath(QStringLiteral("doc.md")));
    const QString path = folder.filePath(QStringLiteral("pic.png"));
    // A modification time a minute in the past, so a later time ten seconds on is clearly
    // different.
    const QDateTime written = QDateTime::currentDateTime().addSecs(-60);
    // Replaces the file's bytes and sets its modification time, failing the test if either step
    // does not work.
    const auto write = [&](const QByteArray &bytes, const QDateTime &modified) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    // Each page of the paper resolves its pictures afresh.
    const auto read = [&](MarkdownPaperImages &images) {
        MarkdownImages resolver(document);
        return images.image(QStringLiteral("pic.png"), resolver);
    };

    const QByteArray good = png({2, 2});
    // Same size as the good PNG but not a PNG: zeros with two other bytes at the start.
    QByteArray unsupported(good.size(), '\0');
    unsupported.replace(0, 2, "BM");
    // Keeps the 8-byte PNG signature and fills the rest with 0x7f bytes, so decoding fails.
    QByteArray broken = good.left(8) + QByteArray(good.size() - 8, '\x7f');
    const std::pair<const char *, QByteArray> failures[] = {
        {"a canvas over the pixel limit", hugeCanvas()},
        {"an unsupported format", unsupported},
        {"bytes that do not decode", broken},
    };
    for (const auto &[name, bytes] : failures) {
        SCOPED_TRACE(name);
        // Every failure has the good PNG's size, so only the modification time can tell them apart
        // in the next steps.
        ASSERT_EQ(bytes.size(), good.size());
        MarkdownPaperImages images;
        write(bytes, written);
        EXPECT_TRUE(read(images).isNull());
        // A good picture of the same size and time is not read: the failure is remembered.
        write(good, written);
        EXPECT_TRUE(read(images).isNull());
        // A new modification time, or a new size, has it read again.
        write(good, written.addSecs(10));
        EXPECT_EQ(read(images).size(), QSize(2, 2));

        // A second cache for the size check: a failure, then a 3 by 3 PNG with the same time but
        // more bytes, which is read.
        MarkdownPaperImages resized;
        write(bytes, written);
        EXPECT_TRUE(read(resized).isNull());
        write(png({3, 3}), written);
        EXPECT_EQ(read(resized).size(), QSize(3, 3));
    }
}

// An image size, an available width, and the size the element should take.
struct SizeCase {
    QSize image;
    qreal width;
    QSizeF expected;
};

class ElementSizeTest : public testing::TestWithParam<SizeCase> { };

TEST_P(ElementSizeTest, pictures_shrink_to_the_width_and_440_points_but_never_grow)
{
    const SizeCase &c = GetParam();
    QImage image;
    // An empty QSize leaves the image null.
    if (!c.image.isEmpty()) {
        image = QImage(c.image, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    // An image element over source range {0, 5}.
    const MarkdownPaperElement element(MarkdownPaperElement::Image {image}, {0, 5});
    const QSizeF size = element.size(c.width);
    EXPECT_NEAR(size.width(), c.expected.width(), 1e-9);
    EXPECT_NEAR(size.height(), c.expected.height(), 1e-9);
}

// 2000 by 1000 at width 500 halves; 100 by 1000 at width 800 is held to 440 tall, width 44; 100 by
// 50 keeps its size; at width 0 it gives 1 by 0.5; a null image gives 0 by 0.
INSTANTIATE_TEST_SUITE_P(MarkdownPaperElement, ElementSizeTest,
    testing::Values(SizeCase {{2000, 1000}, 500, {500, 250}}, SizeCase {{100, 1000}, 800, {44, 440}},
        SizeCase {{100, 50}, 800, {100, 50}}, SizeCase {{100, 50}, 0, {1, 0.5}}, SizeCase {{}, 800, {0, 0}}));

TEST(MarkdownPaperElement, a_separator_takes_one_point_of_height_and_no_width)
{
    // A separator element over source range {3, 4}.
    const MarkdownPaperElement element(MarkdownPaperElement::Separator {}, {3, 4});
    EXPECT_EQ(element.size(500), QSizeF(0, 1));
    EXPECT_EQ(element.kind(), InkPaperElement::Kind::separator);
    EXPECT_EQ(element.sourceRange(), (TextRange {3, 4}));
}
