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

    Paper(const QString &text, int deferFrom)
    {
        PaperEditorContent content;
        content.pageID = QUuid::createUuid();
        content.text = text;
        content.usesMarkdownSource = true;
        editor = new PaperEditor(content, window.get());
        auto owned = std::make_unique<MarkdownPaperStyler>();
        owned->setDeferFrom(deferFrom);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return sameStyles(lazy, eager); }, 10'000));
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

} // namespace
