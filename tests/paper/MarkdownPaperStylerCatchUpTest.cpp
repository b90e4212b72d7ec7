#include <gtest/gtest.h>

#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "MarkdownPaperStyler.h"
#include "PaperEditor.h"
#include "PaperEditorCoordinator.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <limits>
#include <memory>

namespace {

// A long document of the kinds of blocks a writer keeps, link definitions at the end so that
// blocks far down decide how the first page looks.
QString longDocument()
{
    QString text = QStringLiteral("# Notes\n\n");
    for (int section = 1; section <= 60; ++section) {
        text += QStringLiteral("## Part %1\n\n").arg(section);
        text
            += QStringLiteral("Some *plain* words with a [reference][r%1] and a note[^%1].\n\n").arg(section);
        text += QStringLiteral("- an item with **strong** words\n  - a nested item\n- another item\n\n");
        text += QStringLiteral("> a quoted line\n> and `code` in it\n\n");
        if (section % 7 == 0)
            text += QStringLiteral("```\nfenced code %1\n```\n\n").arg(section);
        text += QStringLiteral("[^%1]: The note of part %1.\n\n").arg(section);
    }
    for (int section = 1; section <= 60; ++section)
        text += QStringLiteral("[r%1]: https://example.org/%1\n").arg(section);
    return text;
}

/// The paper editor with its styler, in a shown window, before its first update has run.
struct Paper {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    PaperEditor *editor = nullptr;
    MarkdownPaperStyler *styler = nullptr;

    // `scanLaterFrom`: how long a text must be to be scanned first around the caret alone.
    Paper(const QString &text, int deferFrom, qsizetype scanLaterFrom = std::numeric_limits<qsizetype>::max())
    {
        PaperEditorContent content;
        content.pageID = QUuid::createUuid();
        content.text = text;
        content.usesMarkdownSource = true;
        editor = new PaperEditor(content, window.get());
        auto owned = std::make_unique<MarkdownPaperStyler>();
        owned->setDeferFrom(deferFrom);
        owned->setScanLaterFrom(scanLaterFrom);
        styler = owned.get();
        editor->setStyler(std::move(owned));
        editor->setReduceMotion(true);
        editor->resize(800, 600);
        window->resize(800, 600);
        window->show();
    }

    // Runs the first update, and nothing queued after it.
    void update()
    {
        QCoreApplication::sendPostedEvents();
        editor->coordinator()->flushUpdate();
    }
    int blockOf(const QString &line) const { return document()->find(line).block().blockNumber(); }
    InkTextView *view() const { return editor->textView(); }
    InkLayoutManager *layout() const { return view()->inkLayout(); }
    QTextDocument *document() const { return view()->document(); }
    InkBlockStyle style(int block) const
    {
        return layout()->blockStyle(document()->findBlockByNumber(block));
    }
};

// Whether every block of `lazy` is styled as in `eager`.
bool sameStyles(const Paper &lazy, const Paper &eager)
{
    if (lazy.document()->blockCount() != eager.document()->blockCount())
        return false;
    for (int block = 0; block < lazy.document()->blockCount(); ++block) {
        if (lazy.style(block) != eager.style(block))
            return false;
    }
    return true;
}

void expectSameLayout(const Paper &lazy, const Paper &eager)
{
    if (!QTest::qWaitFor([&] { return sameStyles(lazy, eager); }, 10'000)) {
        int block = 0;
        while (block < lazy.document()->blockCount() && lazy.style(block) == eager.style(block))
            ++block;
        FAIL() << "block " << block
               << " styled otherwise: " << lazy.document()->findBlockByNumber(block).text().toStdString();
    }
    lazy.layout()->ensureLaidOut();
    eager.layout()->ensureLaidOut();
    for (QTextBlock a = lazy.document()->begin(), b = eager.document()->begin(); a.isValid() && b.isValid();
         a = a.next(), b = b.next())
        ASSERT_EQ(lazy.layout()->blockBoundingRect(a), eager.layout()->blockBoundingRect(b))
            << a.blockNumber();
    EXPECT_EQ(lazy.layout()->documentSize(), eager.layout()->documentSize());
}

TEST(MarkdownPaperStylerCatchUpTest, paintsTheFirstPageBeforeStylingBlocksFarFromView)
{
    const QString text = longDocument();
    Paper lazy(text, 0);
    Paper eager(text, std::numeric_limits<int>::max());
    lazy.update();
    eager.update();
    lazy.view()->viewport()->repaint();

    // What is in view is styled as a full pass styles it (the paper opens at the end of the text,
    // where the reference definitions are); the other end waits.
    const int caret = lazy.view()->textCursor().blockNumber();
    const int count = lazy.document()->blockCount();
    ASSERT_GT(count, 600);
    const int near
        = lazy.blockOf(caret > count / 2 ? QStringLiteral("## Part 60") : QStringLiteral("## Part 1"));
    const int far
        = lazy.blockOf(caret > count / 2 ? QStringLiteral("## Part 1") : QStringLiteral("## Part 60"));
    EXPECT_FALSE(lazy.style(near).isEmpty());
    EXPECT_EQ(lazy.style(near), eager.style(near));
    EXPECT_EQ(lazy.style(near + 2), eager.style(near + 2)); // a reference, defined at the end
    EXPECT_FALSE(eager.style(far).isEmpty());
    EXPECT_TRUE(lazy.style(far).isEmpty());

    // Between keys the rest is styled, and lays out as the full pass does.
    expectSameLayout(lazy, eager);
}

TEST(MarkdownPaperStylerCatchUpTest, blocksLeftForLaterFollowEditsMadeMeanwhile)
{
    const QString text = longDocument();
    Paper lazy(text, 0);
    Paper eager(text, std::numeric_limits<int>::max());
    lazy.update();
    eager.update();
    ASSERT_TRUE(lazy.style(lazy.blockOf(QStringLiteral("## Part 1"))).isEmpty());

    // Blocks added at the top move every owed block down; an edit far down touches an owed block.
    for (Paper *paper : {&lazy, &eager}) {
        QTextCursor cursor(paper->document());
        cursor.insertText(QStringLiteral("# Added\n\nA *new* paragraph.\n\n"));
        paper->editor->coordinator()->flushUpdate();
        cursor.setPosition(paper->document()->findBlockByNumber(500).position());
        cursor.insertText(QStringLiteral("**bold** "));
        paper->editor->coordinator()->flushUpdate();
    }
    expectSameLayout(lazy, eager);
}

// Texts whose stretch around the caret, read alone, looks otherwise than in place.
struct MisleadingStretch {
    const char *name;
    QString text;
};

QList<MisleadingStretch> misleadingStretches()
{
    QString comment = QStringLiteral("Intro with a note[^far].\n\n[^far]: Defined far above.\n\n<!--\n");
    for (int i = 0; i < 3000; ++i)
        comment += QStringLiteral("# not a heading %1\n\n").arg(i);
    comment += QStringLiteral("-->\n\nAfter the comment, *emphasis* and a note[^far].\n");
    QString fence = QStringLiteral("~~~ text\n");
    for (int i = 0; i < 3000; ++i)
        fence += QStringLiteral("- not an item %1\n\n").arg(i);
    fence += QStringLiteral("~~~\n\n> A quote after the fence\n");
    return {{"references at the end", longDocument()}, {"an HTML comment opened far above", comment},
        {"a fence opened far above", fence}};
}

// One text opened twice: its caret's stretch scanned first and the rest in slices, and all at once.
struct OpenedTwice {
    explicit OpenedTwice(const QString &text)
        : lazy(text, 0, 0)
        , eager(text, std::numeric_limits<int>::max())
    {
        lazy.update();
        eager.update();
    }
    Paper lazy;
    Paper eager;
};

TEST(MarkdownPaperStylerCatchUpTest, aLongTextScannedAroundTheCaretFirstEndsStyledAsAWholeScanStylesIt)
{
    for (const MisleadingStretch &c : misleadingStretches()) {
        SCOPED_TRACE(c.name);
        OpenedTwice opened(c.text);
        Paper &lazy = opened.lazy;
        Paper &eager = opened.eager;
        EXPECT_TRUE(lazy.styler->scanning());
        // The page at the caret is styled.
        const int caret = lazy.view()->textCursor().blockNumber();
        int styled = 0;
        for (int block = std::max(caret - 100, 0); block <= caret; ++block)
            styled += lazy.style(block).isEmpty() ? 0 : 1;
        EXPECT_GT(styled, 0);
        // The whole scan comes in slices between events; what the stretch got wrong is styled again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lazy.styler->scanning(); }, 10'000));
        expectSameLayout(lazy, eager);
    }
}

TEST(MarkdownPaperStylerCatchUpTest, editsMadeBeforeTheWholeScanIsDoneAreKeptAndStyled)
{
    for (const MisleadingStretch &c : misleadingStretches()) {
        SCOPED_TRACE(c.name);
        OpenedTwice opened(c.text);
        Paper &lazy = opened.lazy;
        Paper &eager = opened.eager;
        ASSERT_TRUE(lazy.styler->scanning());
        // At the caret, and far above it, where nothing is styled yet.
        for (Paper *paper : {&lazy, &eager}) {
            QTextCursor cursor(paper->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QStringLiteral("\n\n## Typed *meanwhile*\n"));
            paper->editor->coordinator()->flushUpdate();
            cursor.setPosition(0);
            cursor.insertText(QStringLiteral("**Top** "));
            paper->editor->coordinator()->flushUpdate();
        }
        EXPECT_FALSE(lazy.styler->scanning());
        EXPECT_EQ(lazy.editor->text(), eager.editor->text());
        EXPECT_TRUE(lazy.editor->text().startsWith(QStringLiteral("**Top** ")));
        EXPECT_EQ(lazy.style(lazy.blockOf(QStringLiteral("## Typed"))),
            eager.style(eager.blockOf(QStringLiteral("## Typed"))));
        expectSameLayout(lazy, eager);
    }
}

// Long enough to be scanned in pieces, over several slices: keys typed while the pieces are
// parsed, and while the base styles of the whole scan are built.
TEST(MarkdownPaperStylerCatchUpTest, keysTypedBetweenSlicesOfTheWholeScanAreKeptAndStyled)
{
    QString text;
    while (text.size() < 3 * MarkdownPaperRescan::defaultPiece)
        text += longDocument();
    for (const int slices : {2, 24}) {
        SCOPED_TRACE(slices);
        Paper lazy(text, 0, 0);
        Paper eager(text, std::numeric_limits<int>::max());
        lazy.styler->setCatchUpSlice(0); // a step of the scan, or a run of blocks, each
        lazy.update();
        eager.update();
        for (int i = 0; i < slices; ++i)
            lazy.styler->catchUp(*lazy.view());
        ASSERT_TRUE(lazy.styler->scanning());
        for (Paper *paper : {&lazy, &eager}) {
            QTest::keyClick(paper->view(), Qt::Key_Return);
            QTest::keyClicks(paper->view(), QStringLiteral("## and *more*"));
            paper->editor->coordinator()->flushUpdate();
        }
        EXPECT_FALSE(lazy.styler->scanning());
        EXPECT_TRUE(lazy.editor->text().endsWith(QStringLiteral("\n## and *more*")));
        const int caret = lazy.view()->textCursor().blockNumber();
        EXPECT_FALSE(lazy.style(caret).isEmpty());
        EXPECT_EQ(lazy.style(caret), eager.style(caret));
        // The rest as the coordinator's catch-up timer would, without waiting on it.
        lazy.styler->setCatchUpSlice(4'000'000);
        while (lazy.styler->catchUp(*lazy.view())) { }
        expectSameLayout(lazy, eager);
    }
}

// A restyle while the whole scan is to come scans anew.
TEST(MarkdownPaperStylerCatchUpTest, aRestyleBeforeTheWholeScanIsDoneStylesAsAWholeScanDoes)
{
    for (const MisleadingStretch &c : misleadingStretches()) {
        SCOPED_TRACE(c.name);
        OpenedTwice opened(c.text);
        Paper &lazy = opened.lazy;
        Paper &eager = opened.eager;
        ASSERT_TRUE(lazy.styler->scanning());
        lazy.editor->restyle();
        lazy.editor->coordinator()->flushUpdate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !lazy.styler->scanning(); }, 10'000));
        expectSameLayout(lazy, eager);
    }
}

} // namespace
