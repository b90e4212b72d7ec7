/*
 * Tests wrapping the selection of a Markdown-source view in emphasis markers: ** for bold, * for
 * italic, ~~ for strikethrough, and backticks for code. Each case checks the new text, checks that
 * the selection still covers the original text inside the markers, and checks that one undo
 * restores the text. Underline, or an input-method composition in progress, makes wrapSelection
 * return false and leaves the text alone.
 */
#include "MarkdownEmphasisWrap.h"

#include <gtest/gtest.h>

#include "EditorTestSupport.h"

#include <QCoreApplication>
#include <QInputMethodEvent>

// start becomes the anchor and end the cursor position. selectionStart and selectionEnd are the
// expected selection after the wrap.
struct WrapCase {
    const char *name;
    QString text;
    int start;
    int end;
    TextEmphasis emphasis;
    QString expected;
    int selectionStart;
    int selectionEnd;
};

class MarkdownWrap : public ::testing::TestWithParam<WrapCase> { };

TEST_P(MarkdownWrap, wraps_the_selection_and_keeps_it_selected_inside_the_markers)
{
    const WrapCase &c = GetParam();
    auto view = EditorTest::makeView(c.text);
    QTextCursor cursor(view->document());
    cursor.setPosition(c.start);
    cursor.setPosition(c.end, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    EXPECT_TRUE(MarkdownEmphasisWrap::wrapSelection(*view, c.emphasis));
    EXPECT_EQ(view->toPlainText(), c.expected) << c.name;
    EXPECT_EQ(view->textCursor().selectionStart(), c.selectionStart) << c.name;
    EXPECT_EQ(view->textCursor().selectionEnd(), c.selectionEnd) << c.name;
    // The wrap is one undo step.
    view->document()->undo();
    EXPECT_EQ(view->toPlainText(), c.text) << c.name;
}

// Two-character bold markers move "word" from 2..6 to 4..8. An empty selection gets both markers
// with the caret between them. Code containing one backtick takes a double-backtick fence. Code
// that starts with a backtick or a space gets a space of padding on each side, but code made only
// of spaces does not. Across paragraphs, markers go only at the outer ends.
INSTANTIATE_TEST_SUITE_P(Cases, MarkdownWrap,
    ::testing::Values(WrapCase {"bold", QStringLiteral("a word"), 2, 6, TextEmphasis::bold,
                          QStringLiteral("a **word**"), 4, 8},
        WrapCase {
            "italic", QStringLiteral("word"), 0, 4, TextEmphasis::italic, QStringLiteral("*word*"), 1, 5},
        WrapCase {"strikethrough", QStringLiteral("word"), 0, 4, TextEmphasis::strikethrough,
            QStringLiteral("~~word~~"), 2, 6},
        WrapCase {"empty selection", QStringLiteral("ab"), 1, 1, TextEmphasis::bold, QStringLiteral("a****b"),
            3, 3},
        WrapCase {"code around a backtick inside", QStringLiteral("a`b"), 0, 3, TextEmphasis::code,
            QStringLiteral("``a`b``"), 2, 5},
        WrapCase {"code starting with a backtick", QStringLiteral("`x"), 0, 2, TextEmphasis::code,
            QStringLiteral("`` `x ``"), 3, 5},
        WrapCase {"code starting with a space", QStringLiteral(" x"), 0, 2, TextEmphasis::code,
            QStringLiteral("`  x `"), 2, 4},
        WrapCase {"code of spaces only", QStringLiteral("   "), 0, 3, TextEmphasis::code,
            QStringLiteral("`   `"), 1, 4},
        WrapCase {"code of nothing", QString(), 0, 0, TextEmphasis::code, QStringLiteral("``"), 1, 1},
        WrapCase {"across paragraphs", QStringLiteral("one\ntwo"), 0, 7, TextEmphasis::bold,
            QStringLiteral("**one\ntwo**"), 2, 9}),
    [](const auto &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(MarkdownWrap, does_nothing_for_underline_or_while_composing)
{
    auto view = EditorTest::makeView(QStringLiteral("word"));
    view->selectAll();
    EXPECT_FALSE(MarkdownEmphasisWrap::wrapSelection(*view, TextEmphasis::underline));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("word"));

    view->setFocus();
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(4);
    view->setTextCursor(cursor);
    // A preedit with no commit string starts a composition at the caret without adding to the
    // document's text. That is why the text still reads "word" and the wrap refuses to run.
    QInputMethodEvent preedit(QStringLiteral("ka"), {});
    QCoreApplication::sendEvent(view.get(), &preedit);
    EXPECT_FALSE(MarkdownEmphasisWrap::wrapSelection(*view, TextEmphasis::bold));
    EXPECT_EQ(view->toPlainText(), QStringLiteral("word"));
}
