/*
 * Tests emphasis in letter mode, where bold, italic and the like are stored as character formats
 * in the document rather than as Markdown markers. applyRuns writes runs of (start, length,
 * emphasis) into a document, and runs reads them back. Toggling, typing emphasis, JSON clipboard
 * payloads, rich-text paste and hand-typed marker shortcuts are all checked through those runs.
 * Several tests undo once to show that an operation formed a single undo step.
 */
#include "LetterFormatting.h"

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "LetterSelection.h"

#include <QMimeData>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace EditorTest;

namespace {

// Builds a plain-source view and applies the runs straight to its document, with no undo step
// involved.
std::unique_ptr<InkTextView> letterView(const QString &text, const QList<TextFormatRun> &runs = {})
{
    auto view = makeView();
    view->setUsesMarkdownSource(false);
    view->setPlainText(text);
    LetterFormatting::applyRuns(*view->document(), runs);
    return view;
}

// start becomes the anchor and end the cursor position, so start greater than end would make a
// backward selection.
void select(InkTextView &view, int start, int end)
{
    QTextCursor cursor(view.document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
}

} // namespace

TEST(LetterFormatting, runs_round_trip_through_the_document)
{
    const QList<TextFormatRun> runs {{0, 3, TextEmphasis::bold},
        {4, 5, TextEmphasis {TextEmphasis::italic, TextEmphasis::underline}}, {10, 2, TextEmphasis::code}};
    auto view = letterView(QStringLiteral("one two\nthree"), runs);
    EXPECT_EQ(LetterFormatting::runs(*view->document()), runs);
    // Runs that do not fit the text are dropped, as a page drops them.
    LetterFormatting::applyRuns(
        *view->document(), {{2, 40, TextEmphasis::bold}, {0, 1, TextEmphasis::italic}});
    EXPECT_EQ(
        LetterFormatting::runs(*view->document()), (QList<TextFormatRun> {{0, 1, TextEmphasis::italic}}));
}

TEST(LetterFormatting, toggling_bold_over_a_partly_bold_selection_makes_all_of_it_bold_then_none)
{
    auto view
        = letterView(QStringLiteral("abcdef"), {{0, 2, TextEmphasis::bold}, {2, 2, TextEmphasis::italic}});
    select(*view, 0, 6);
    // The selection mixes bold at 0..2, italic at 2..4 and plain at 4..6. No emphasis is shared by
    // all of it, so the active emphasis is empty and the toggle adds bold instead of removing it.
    EXPECT_EQ(LetterFormatting::activeEmphasis(*view), TextEmphasis());
    LetterFormatting::toggleEmphasis(*view, TextEmphasis::bold);
    // Bold is added without removing italic, so the runs split where the existing emphasis
    // differed: 2..4 becomes bold plus italic.
    EXPECT_EQ(LetterFormatting::runs(*view->document()),
        (QList<TextFormatRun> {{0, 2, TextEmphasis::bold},
            {2, 2, TextEmphasis {TextEmphasis::bold, TextEmphasis::italic}}, {4, 2, TextEmphasis::bold}}));
    EXPECT_EQ(LetterFormatting::activeEmphasis(*view), TextEmphasis::bold);
    // Now that the whole selection is bold, the same toggle removes bold and leaves the italic run
    // untouched.
    LetterFormatting::toggleEmphasis(*view, TextEmphasis::bold);
    EXPECT_EQ(
        LetterFormatting::runs(*view->document()), (QList<TextFormatRun> {{2, 2, TextEmphasis::italic}}));
    // Each toggle was one undo step.
    view->undoEdit();
    EXPECT_EQ(LetterFormatting::activeEmphasis(*view), TextEmphasis::bold);
}

TEST(LetterFormatting, without_a_selection_the_emphasis_applies_to_what_is_typed_next)
{
    auto view = letterView(QStringLiteral("plain "));
    view->setFocus();
    view->moveCursor(QTextCursor::End);
    // With no selection, the toggle sets emphasis for the next typed text. The "x" typed at offset
    // 6 becomes the run {6, 1}.
    LetterFormatting::toggleEmphasis(*view, TextEmphasis::italic);
    EXPECT_EQ(LetterFormatting::activeEmphasis(*view), TextEmphasis::italic);
    view->insertTyped(QStringLiteral("x"));
    EXPECT_EQ(
        LetterFormatting::runs(*view->document()), (QList<TextFormatRun> {{6, 1, TextEmphasis::italic}}));
    EXPECT_EQ(LetterFormatting::emphasisBeforeCaret(*view), TextEmphasis::italic);
}

TEST(LetterSelection, codes_text_and_runs_in_key_order_and_requires_both_keys)
{
    // Keys come out in the order text, then formatting. Each run is written as location, length
    // and emphasis, with bold encoded as the number 1 and the é kept as UTF-8 in the dump.
    const LetterSelection selection {QStringLiteral("Hi \u00e9"), {{0, 2, TextEmphasis::bold}}};
    EXPECT_EQ(
        toJson(selection).dump(), R"({"text":"Hi é","formatting":[{"location":0,"length":2,"emphasis":1}]})");
    EXPECT_EQ(decodeLetterSelection(encodeLetterSelection(selection)), selection);
    // Decoding fails when the text is missing, when the formatting is missing, when a location is
    // a string, or when the input is not JSON.
    EXPECT_FALSE(decodeLetterSelection(R"({"text":"x"})").has_value());
    EXPECT_FALSE(decodeLetterSelection(R"({"formatting":[]})").has_value());
    EXPECT_FALSE(decodeLetterSelection(R"({"text":"x","formatting":[{"location":"0"}]})").has_value());
    EXPECT_FALSE(decodeLetterSelection("not json").has_value());
}

TEST(LetterSelection, copying_and_pasting_a_letter_keeps_its_emphasis)
{
    auto source = letterView(QStringLiteral("say bold words"), {{4, 4, TextEmphasis::bold}});
    // Selecting 2..10 of "say bold words" gives "y bold w". The bold run at 4 shifts by the
    // selection start to 2.
    select(*source, 2, 10);
    std::unique_ptr<QMimeData> mime(source->createMimeDataFromSelection());
    ASSERT_TRUE(mime->hasFormat(LetterSelection::mimeType()));
    EXPECT_EQ(decodeLetterSelection(mime->data(LetterSelection::mimeType())),
        (LetterSelection {QStringLiteral("y bold w"), {{2, 4, TextEmphasis::bold}}}));

    auto target = letterView(QStringLiteral("[]"));
    select(*target, 1, 1);
    // Pasted at offset 1 of "[]", the run moves to 1 + 2 = 3, and the whole paste undoes in one
    // step.
    target->insertFromMimeData(mime.get());
    EXPECT_EQ(target->toPlainText(), QStringLiteral("[y bold w]"));
    EXPECT_EQ(
        LetterFormatting::runs(*target->document()), (QList<TextFormatRun> {{3, 4, TextEmphasis::bold}}));
    target->undoEdit();
    EXPECT_EQ(target->toPlainText(), QStringLiteral("[]"));

    // A payload whose runs do not fit its text pastes the text with the runs that fit.
    QMimeData broken;
    // In this payload, {0, 9} overruns "ab" and is dropped. The run at 1 with emphasis 2 fits and
    // comes back as italic.
    broken.setData(LetterSelection::mimeType(),
        R"({"text":"ab","formatting":[{"location":0,"length":9,"emphasis":1},{"location":1,"length":1,"emphasis":2}]})");
    select(*target, 0, 0);
    target->insertFromMimeData(&broken);
    EXPECT_EQ(target->toPlainText(), QStringLiteral("ab[]"));
    EXPECT_EQ(
        LetterFormatting::runs(*target->document()), (QList<TextFormatRun> {{1, 1, TextEmphasis::italic}}));
}

TEST(LetterSelection, pasting_rich_text_keeps_only_letter_emphasis)
{
    auto view = letterView(QString());
    QMimeData rich;
    rich.setHtml(QStringLiteral("<p>a <b>bold</b> <i>it</i> <span style='color:red'>red</span></p>"));
    view->insertFromMimeData(&rich);
    // Only the text, bold and italic survive the paste; the colour span is dropped.
    EXPECT_EQ(view->toPlainText(), QStringLiteral("a bold it red"));
    EXPECT_EQ(LetterFormatting::runs(*view->document()),
        (QList<TextFormatRun> {{2, 4, TextEmphasis::bold}, {7, 2, TextEmphasis::italic}}));
    const QTextCharFormat red = view->document()->firstBlock().begin().fragment().charFormat();
    EXPECT_FALSE(red.hasProperty(QTextFormat::ForegroundBrush));
}

// text and runs are what lies before the caret, typed is what is then typed at the end, and
// expected and expectedRuns are the result.
struct ShortcutCase {
    const char *name;
    QString text;
    QList<TextFormatRun> runs;
    QString typed;
    QString expected;
    QList<TextFormatRun> expectedRuns;
};

class LetterShortcut : public ::testing::TestWithParam<ShortcutCase> { };

TEST_P(LetterShortcut, turns_emphasis_typed_by_hand_into_formatting)
{
    const ShortcutCase &c = GetParam();
    auto view = letterView(c.text, c.runs);
    view->moveCursor(QTextCursor::End);
    // Seeds the typing emphasis from the character before the caret, so the typed marker carries
    // the emphasis it follows. In the inside-code case, that is why the "*" stays code.
    LetterFormatting::setTypingEmphasis(*view, LetterFormatting::emphasisBeforeCaret(*view));
    view->insertTyped(c.typed);
    EXPECT_EQ(view->toPlainText(), c.expected) << c.name;
    EXPECT_EQ(LetterFormatting::runs(*view->document()), c.expectedRuns) << c.name;
}

// A closing marker typed after a matching opener removes both markers and applies the emphasis
// between them. For "_a b c", the bold at 3 shifts to 2 and italic covers 0..5 around it. Inside
// code, inside a fence, or with no opener, the marker is typed as is.
INSTANTIATE_TEST_SUITE_P(Cases, LetterShortcut,
    ::testing::Values(ShortcutCase {"italic", QStringLiteral("say *word"), {}, QStringLiteral("*"),
                          QStringLiteral("say word"), {{4, 4, TextEmphasis::italic}}},
        ShortcutCase {"bold", QStringLiteral("**word*"), {}, QStringLiteral("*"), QStringLiteral("word"),
            {{0, 4, TextEmphasis::bold}}},
        ShortcutCase {"strikethrough", QStringLiteral("~~gone~"), {}, QStringLiteral("~"),
            QStringLiteral("gone"), {{0, 4, TextEmphasis::strikethrough}}},
        ShortcutCase {"code", QStringLiteral("`x = 1"), {}, QStringLiteral("`"), QStringLiteral("x = 1"),
            {{0, 5, TextEmphasis::code}}},
        ShortcutCase {"keeps emphasis inside", QStringLiteral("_a b c"), {{3, 1, TextEmphasis::bold}},
            QStringLiteral("_"), QStringLiteral("a b c"),
            {{0, 2, TextEmphasis::italic}, {2, 1, TextEmphasis {TextEmphasis::bold, TextEmphasis::italic}},
                {3, 2, TextEmphasis::italic}}},
        ShortcutCase {"inside code", QStringLiteral("*word"), {{0, 5, TextEmphasis::code}},
            QStringLiteral("*"), QStringLiteral("*word*"), {{0, 6, TextEmphasis::code}}},
        ShortcutCase {"inside a fenced block", QStringLiteral("```\n*word"), {}, QStringLiteral("*"),
            QStringLiteral("```\n*word*"), {}},
        ShortcutCase {"nothing to close", QStringLiteral("word"), {}, QStringLiteral("*"),
            QStringLiteral("word*"), {}}),
    [](const auto &info) {
        // gtest parameter names may hold only letters, digits and underscores.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(LetterShortcut, is_one_undo_step_of_its_own)
{
    auto view = letterView(QString());
    view->setFocus();
    // Uses real key events rather than insertTyped. A single undo brings back "*word" without its
    // closing asterisk, so the typed marker and its conversion undo together, apart from the
    // earlier typing.
    QTest::keyClicks(view.get(), QStringLiteral("*word"));
    QTest::keyClick(view.get(), Qt::Key_Asterisk, Qt::NoModifier);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("word"));
    view->undoEdit();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("*word"));
}
