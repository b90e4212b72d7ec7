/*
 * Tests how letter-mode blocks are styled from their Markdown-like markers: headings, quotes, list
 * items and fenced code. The Letter fixture builds a plain-source view with a 20 px paper font and
 * styles every block once. After each typed change it re-styles only the edited range, and the
 * tests then read each block's InkBlockStyle back from the view's layout. Sizes, spacing and
 * indents all scale from the 20 px base. Styling must also leave the text, the undo stack and the
 * modified flag untouched.
 */
#include "LetterBlockStyler.h"

#include <gtest/gtest.h>

#include "EditorTestSupport.h"

#include <QTest>
#include <QTextCursor>

using namespace EditorTest;

namespace {

// A letter-mode view with the paper font as its base format, styled once as the editor does
// after loading.
struct Letter {
    std::unique_ptr<InkTextView> view;
    LetterBlockStyler styler;

    explicit Letter(const QString &text)
        : view(makeView())
    {
        view->setUsesMarkdownSource(false);
        QTextCharFormat base;
        base.setFont(paperFont(20));
        view->setBaseFormat(base);
        view->setPlainText(text);
        refreshAll();
    }
    // characterCount() counts the document's final paragraph separator, so subtracting one gives a
    // length that covers all the text.
    void refreshAll() { styler.refreshBlocks(*view, 0, view->document()->characterCount() - 1); }
    InkBlockStyle block(int number) const
    {
        return view->inkLayout()->blockStyle(view->document()->findBlockByNumber(number));
    }
    // Types at a position as the editor does, then refreshes the edited range.
    void type(int position, const QString &text)
    {
        QTextCursor cursor(view->document());
        cursor.setPosition(position);
        cursor.insertText(text);
        // Only the inserted span is passed. When an edit affects later blocks, such as opening a
        // fence, the styler must widen the refresh itself.
        styler.refreshBlocks(*view, position, int(text.size()));
    }
    // Any character format range in the block counts as heading styling here. The tests call this
    // only on lines that are headings or plain text.
    bool headingAt(int number) const { return !block(number).formats.isEmpty(); }
};

TEST(LetterBlockStyler, headingsHideTheirMarkerOnceTextFollowsAndGrowByLevel)
{
    Letter letter(QStringLiteral("## "));
    // "##" followed by a space and nothing else gets no style at all.
    EXPECT_TRUE(letter.block(0).isEmpty()) << "a bare marker stays plain and visible";

    letter.type(3, QStringLiteral("T"));
    const InkBlockStyle style = letter.block(0);
    // For "## T" there are two ranges. The marker "## " at 0..3 is hidden. The title from 3 is
    // bold at qRound(1.37 * 20) = 27 px, with 6 px of spacing before and 4 px after.
    ASSERT_EQ(style.formats.size(), 2);
    EXPECT_EQ(style.formats[0].start, 0);
    EXPECT_EQ(style.formats[0].length, 3);
    EXPECT_TRUE(style.formats[0].format.hasProperty(InkAttribute::hiddenGlyph));
    EXPECT_EQ(style.formats[1].start, 3);
    EXPECT_EQ(style.formats[1].format.fontWeight(), QFont::Bold);
    EXPECT_EQ(style.formats[1].format.font().pixelSize(), qRound(1.37 * 20));
    EXPECT_FALSE(style.formats[1].format.hasProperty(QTextFormat::FontItalic)) << "emphasis shows through";
    EXPECT_DOUBLE_EQ(style.spacingBefore, 0.3 * 20);
    EXPECT_DOUBLE_EQ(style.spacingAfter, 0.2 * 20);

    // Deleting the space turns it back into text.
    QTextCursor cursor(letter.view->document());
    cursor.setPosition(2);
    cursor.deleteChar();
    // A deletion inserts nothing, so the refresh length is 0 at the deletion point. "##T" has no
    // space after its marker and so is plain text again.
    letter.styler.refreshBlocks(*letter.view, 2, 0);
    EXPECT_TRUE(letter.block(0).isEmpty());
}

TEST(LetterBlockStyler, quotesIndentAndListItemsHangUnderTheirText)
{
    Letter letter(QStringLiteral("> said\n- item\n12. twelfth\n####### seven\n#tag"));
    // A quote indents its first line and its wrapped lines by the same 20 px, the base font size.
    EXPECT_DOUBLE_EQ(letter.block(0).firstLineHeadIndent, 20);
    EXPECT_DOUBLE_EQ(letter.block(0).headIndent, 20);
    EXPECT_TRUE(letter.block(0).formats.isEmpty()) << "the quote marker stays visible";

    const qreal advance = QFontMetricsF(paperFont(20), letter.view->viewport()).horizontalAdvance(u' ');
    EXPECT_DOUBLE_EQ(letter.block(1).firstLineHeadIndent, 10);
    // A list item starts at 10 px, and its wrapped lines hang by the width of its marker. "- " is
    // two characters, so the indent is 10 plus 2 spaces. "12. " is four, so it is 10 plus 4
    // spaces. Seven hashes, or a hash with no space after it, gives no heading.
    EXPECT_NEAR(letter.block(1).headIndent, 10 + 2 * advance, 0.01);
    EXPECT_NEAR(letter.block(2).headIndent, 10 + 4 * advance, 0.01);
    EXPECT_TRUE(letter.block(3).isEmpty());
    EXPECT_TRUE(letter.block(4).isEmpty());
}

TEST(LetterBlockStyler, aFenceUnstylesWhatFollowsUntilItClosesAndAnEditReachesOnlyThatFar)
{
    // Block 3 is the empty line, which is why it is the only non-heading.
    Letter letter(QStringLiteral("# One\n# Two\n# Three\n\n# Four"));
    for (int block = 0; block < 5; ++block)
        EXPECT_EQ(letter.headingAt(block), block != 3) << block;

    // Opening a fence before "Two" reaches down the whole text.
    letter.type(6, QStringLiteral("`````\n"));
    EXPECT_TRUE(letter.headingAt(0));
    for (int block = 1; block < 6; ++block)
        EXPECT_FALSE(letter.headingAt(block)) << block;

    // Four backticks do not close five; five do, and the headings after come back.
    const int threeEnd = int(letter.view->toPlainText().indexOf(QStringLiteral("# Three")) + 7);
    // The inserted line becomes block 4 with four backticks. That is fewer than the five that
    // opened the fence, so it does not close it, and block 6, "# Four", stays plain.
    letter.type(threeEnd, QStringLiteral("\n````"));
    EXPECT_FALSE(letter.headingAt(6));
    // threeEnd + 5 lies after the newline and the four backticks, so this one-character edit makes
    // five backticks. The fence closes, and the refresh has to reach blocks beyond the edit.
    letter.type(threeEnd + 5, QStringLiteral("`"));
    EXPECT_TRUE(letter.headingAt(6)) << "the closing fence brings the heading after it back";
    EXPECT_FALSE(letter.headingAt(3)) << "inside the block a heading shows as typed";
}

TEST(LetterBlockStyler, stylingTouchesNeitherUndoNorTheModifiedState)
{
    Letter letter(QStringLiteral("plain"));
    QTextDocument *document = letter.view->document();
    // Resetting the flag and the undo stacks after each setPlainText means any change seen below
    // can only come from refreshAll.
    document->setModified(false);
    document->clearUndoRedoStacks();
    letter.view->setPlainText(QStringLiteral("# Heading\n> quote\n```\n# code\n```"));
    document->setModified(false);
    document->clearUndoRedoStacks();
    const QString before = letter.view->toPlainText();
    letter.refreshAll();
    EXPECT_TRUE(letter.headingAt(0));
    EXPECT_FALSE(document->isModified());
    EXPECT_FALSE(document->isUndoAvailable());
    EXPECT_EQ(letter.view->toPlainText(), before);
}

} // namespace

namespace {

TEST(LetterBlockStyler, aWrappedListItemLinesUpUnderItsFirstLetter)
{
    Letter letter(QStringLiteral("- ") + QStringLiteral("word ").repeated(40));
    // A 400 px width makes the forty repeated words wrap. processEvents lets the layout run before
    // its lines are read.
    letter.view->resize(400, 600);
    QCoreApplication::processEvents();
    const QTextBlock item = letter.view->document()->firstBlock();
    ASSERT_GT(item.layout()->lineCount(), 1);
    const int secondLine = item.layout()->lineAt(1).textStart();
    // item.position() + 2 is the first letter after "- ". The second line's start must line up
    // with it, and it must sit to the right of the hyphen.
    const qreal textX = letter.view->drawnCaretRect(item.position() + 2).left();
    EXPECT_NEAR(letter.view->drawnCaretRect(item.position() + secondLine).left(), textX, 1.0)
        << "the second line starts under the text, not under the hyphen";
    EXPECT_GT(textX, letter.view->drawnCaretRect(item.position()).left());
}

} // namespace
