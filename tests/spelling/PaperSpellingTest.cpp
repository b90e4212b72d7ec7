/*
 * Drives PaperSpelling on a real PaperEditor with a Markdown styler and the system en_US Hunspell
 * dictionary, checking which words get underlined, how underlines follow edits before the next
 * check, the context menu's suggestions, adding and ignoring, and the drawn underline. The
 * fixture's open builds the editor and PaperSpelling, settle flushes pending updates and forces a
 * check, and underlined reads the misspelt ranges back from the layout. Every test is skipped when
 * that dictionary is not installed.
 */
#include "PaperSpelling.h"

#include <gtest/gtest.h>

#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "MarkdownPaperStyler.h"
#include "PaperEditor.h"
#include "PaperEditorCoordinator.h"
#include "SpellChecker.h"
#include "SpellingLanguages.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>

#include <memory>
#include <ostream>

// Lets GoogleTest print a QStringList as its words in failure messages; it stands outside the
// anonymous namespace so that lookup on QStringList finds it.
inline void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {

/// A styled Markdown page on the paper editor, in a shown window, checked in American English.
class PaperSpellingTest : public testing::Test {
protected:
    void SetUp() override
    {
        QList<SpellingLanguage> english;
        for (const SpellingLanguage &language :
            SpellingLanguages::inFolders({QStringLiteral("/usr/share/hunspell")})) {
            if (language.code == u"en_US")
                english.append(language);
        }
        if (english.isEmpty())
            GTEST_SKIP() << "no en_US Hunspell dictionary; run scripts/setup";
        // The personal word list lives in the temporary folder, so words added by tests never
        // reach the user's own list.
        checker = std::make_unique<SpellChecker>(english, folder.filePath(QStringLiteral("words.txt")));
        checker->setLanguage(QStringLiteral("en_US"));
        // Blocks until the dictionary is read, so the first check already uses it.
        checker->waitForDictionary();
    }

    void open(const QString &text)
    {
        PaperEditorContent content;
        content.pageID = QUuid::createUuid();
        content.text = text;
        content.usesMarkdownSource = true;
        editor = new PaperEditor(content, window.get());
        auto styler = std::make_unique<MarkdownPaperStyler>();
        // A raw pointer kept for PaperSpelling, since ownership of the styler moves to the editor
        // on the next line.
        const MarkdownPaperStyler *styled = styler.get();
        editor->setStyler(std::move(styler));
        editor->setReduceMotion(true);
        editor->resize(800, 600);
        window->resize(800, 600);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Built only once the editor and its styler exist, because it takes the view and the
        // styler.
        spelling = std::make_unique<PaperSpelling>(*view(), styled, *checker);
        settle();
    }

    InkTextView *view() const { return editor->textView(); }
    InkLayoutManager *layout() const { return view()->inkLayout(); }
    QTextBlock block(int number) const { return view()->document()->findBlockByNumber(number); }
    void settle()
    {
        // Four rounds of events and coordinator flushes let queued layout updates run before the
        // forced check.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            editor->coordinator()->flushUpdate();
        }
        spelling->checkNow();
    }
    // The underlined words of a block, as text.
    QStringList underlined(int number) const
    {
        QStringList words;
        const QTextBlock b = block(number);
        // Misspelling ranges are relative to the block, so they index straight into the block's
        // text.
        for (const TextRange &range : layout()->misspellings(b))
            words.append(b.text().mid(range.location, range.length));
        return words;
    }
    void caret(int position)
    {
        QTextCursor cursor = view()->textCursor();
        cursor.setPosition(position);
        view()->setTextCursor(cursor);
    }

    QTemporaryDir folder;
    std::unique_ptr<SpellChecker> checker;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    PaperEditor *editor = nullptr;
    // Declared last so it is destroyed first, while the view and checker it refers to still exist.
    std::unique_ptr<PaperSpelling> spelling;
};

TEST_F(PaperSpellingTest, UnderlinesMisspeltProseOnly)
{
    // Block 0 is the prose line, block 3 the fenced word and block 5 the last line; the code span,
    // the link destination, the fenced code and the all-capitals word go unflagged, while the link
    // text is checked.
    open(QStringLiteral("Ths is a tst of `cde` and [lnk](chaptr.md).\n\n```\nmispeled\n```\nNASA wrks"));
    EXPECT_EQ(
        underlined(0), (QStringList {QStringLiteral("Ths"), QStringLiteral("tst"), QStringLiteral("lnk")}));
    EXPECT_TRUE(underlined(3).isEmpty());
    EXPECT_EQ(underlined(5), QStringList {QStringLiteral("wrks")});
}

TEST_F(PaperSpellingTest, AnEditMovesTheUnderlinesAfterItAndDropsTheWordItTouches)
{
    const struct {
        int at;
        int removed;
        const char *inserted;
        QStringList underlined; // before the next check
    } cases[] = {
        {3, 0, "e", {"tst"}}, // typed on at the end of a word
        {3, 0, ",", {"Ths", "tst"}}, // punctuation after it
        {8, 0, "x", {"Ths"}}, // typed at the start of a word
        {8, 0, " ", {"Ths", "tst"}}, // a space before it
        {4, 0, "so ", {"Ths", "tst"}}, // between words
        {9, 1, "", {"Ths"}}, // a letter deleted inside
        {4, 3, "or", {"Ths", "tst"}}, // a word between replaced
    };
    // In "Ths and tst", "Ths" spans 0–2 and "tst" 8–10, so an edit at 3 or 8 touches a word's
    // edge, one at 4 lies between words and one at 9 falls inside "tst".
    for (const auto &c : cases) {
        open(QStringLiteral("Ths and tst"));
        ASSERT_EQ(underlined(0), (QStringList {QStringLiteral("Ths"), QStringLiteral("tst")}));
        QTextCursor cursor(view()->document());
        cursor.setPosition(c.at);
        cursor.setPosition(c.at + c.removed, QTextCursor::KeepAnchor);
        cursor.insertText(QString::fromUtf8(c.inserted));
        // The underlines follow the text at once, before the next check.
        EXPECT_EQ(underlined(0), c.underlined) << c.at << " " << c.inserted;
        // The underlines were only moved, so a check is still owed.
        EXPECT_TRUE(spelling->pending());
        // PaperSpelling goes before its editor, and the next open builds a new editor in the same
        // window.
        spelling.reset();
        delete editor;
    }
}

TEST_F(PaperSpellingTest, TheWordBeingTypedWaitsForTheCaretToLeave)
{
    open(QStringLiteral("Good"));
    caret(4);
    // The caret ends right after "wrd", so that word is still being typed and stays unmarked.
    view()->insertTyped(QStringLiteral(" wrd"));
    settle();
    EXPECT_TRUE(underlined(0).isEmpty());
    caret(0);
    settle();
    EXPECT_EQ(underlined(0), QStringList {QStringLiteral("wrd")});
}

TEST_F(PaperSpellingTest, ASuggestionReplacesTheWordAsOneUndoStep)
{
    open(QStringLiteral("Intro\n\nThe wrold turns"));
    // characterCount includes the final paragraph separator, so minus one is the end of the text,
    // and typing there moves the caret off "wrold".
    caret(view()->document()->characterCount() - 1);
    view()->insertTyped(QStringLiteral(" slowly"));
    settle();
    ASSERT_EQ(underlined(2), QStringList {QStringLiteral("wrold")});

    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    // Offset 6 in "The wrold turns" falls inside "wrold".
    spelling->addMenuItems(menu, block(2).position() + 6);
    const QList<QAction *> actions = menu.actions();
    ASSERT_GE(actions.size(), 4);
    QStringList titles;
    for (QAction *action : actions)
        titles.append(action->text());
    EXPECT_TRUE(titles.contains(QStringLiteral("Add to Dictionary")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Ignore Word")));
    // The spelling items go before items already in the menu.
    EXPECT_EQ(titles.last(), QStringLiteral("Copy"));
    const qsizetype world = titles.indexOf(QStringLiteral("world"));
    ASSERT_GE(world, 0) << titles.join(u',').toStdString();
    EXPECT_LT(world, titles.indexOf(QStringLiteral("Add to Dictionary")));
    // At most seven items may come before Add to Dictionary.
    EXPECT_LE(titles.indexOf(QStringLiteral("Add to Dictionary")), 7);

    actions[world]->trigger();
    EXPECT_EQ(view()->toPlainText(), QStringLiteral("Intro\n\nThe world turns slowly"));
    settle();
    EXPECT_TRUE(underlined(2).isEmpty());
    view()->undoEdit();
    EXPECT_EQ(view()->toPlainText(), QStringLiteral("Intro\n\nThe wrold turns slowly"));
    view()->redoEdit();
    EXPECT_EQ(view()->toPlainText(), QStringLiteral("Intro\n\nThe world turns slowly"));
}

TEST_F(PaperSpellingTest, AddAndIgnoreClearTheWordEverywhere)
{
    open(QStringLiteral("Wendle and Rapworth\n\nWendle again"));
    ASSERT_EQ(underlined(0), (QStringList {QStringLiteral("Wendle"), QStringLiteral("Rapworth")}));
    QMenu menu;
    // Position 2 is inside the first word of block 0; adding it also clears its copy in block 2.
    spelling->addMenuItems(menu, 2);
    for (QAction *action : menu.actions()) {
        if (action->text() == u"Add to Dictionary")
            action->trigger();
    }
    settle();
    EXPECT_EQ(underlined(0), QStringList {QStringLiteral("Rapworth")});
    EXPECT_TRUE(underlined(2).isEmpty());
    QMenu second;
    // Position 12 falls inside the second flagged word of block 0.
    spelling->addMenuItems(second, 12);
    for (QAction *action : second.actions()) {
        if (action->text() == u"Ignore Word")
            action->trigger();
    }
    settle();
    EXPECT_TRUE(underlined(0).isEmpty());
}

TEST_F(PaperSpellingTest, SwitchedOffLeavesNoUnderlineAndNoMenu)
{
    open(QStringLiteral("Ths is wrng"));
    ASSERT_FALSE(underlined(0).isEmpty());
    checker->setEnabled(false);
    settle();
    EXPECT_TRUE(underlined(0).isEmpty());
    QMenu menu;
    spelling->addMenuItems(menu, 1);
    // With checking off, the menu gets no spelling items at all.
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(PaperSpellingTest, TheUnderlineIsDrawnUnderTheWordInRed)
{
    open(QStringLiteral("Good wrng text"));
    // Caret rectangles at 5 and 9 bound "wrng", which spans positions 5–8.
    const QRectF word = layout()->caretRect(5).united(layout()->caretRect(9));
    const auto reddish = [&] {
        const QImage shot = view()->viewport()->grab().toImage();
        int count = 0;
        // The caret rectangles are shifted by the scroll bar value to match pixels in the grabbed
        // viewport.
        const QPoint offset(0, view()->verticalScrollBar()->value());
        // Six extra rows below the word reach the underline.
        for (int y = int(word.top()); y < int(word.bottom()) + 6; ++y) {
            for (int x = int(word.left()); x < int(word.right()); ++x) {
                const QColor c = shot.pixelColor(QPoint(x, y) - offset);
                // A pixel counts as reddish when its red exceeds both its green and its blue by
                // more than 40.
                count += c.red() > c.green() + 40 && c.red() > c.blue() + 40;
            }
        }
        return count;
    };
    EXPECT_GT(reddish(), 4);
    checker->ignore(QStringLiteral("wrng"));
    settle();
    // Ignoring the word removes every reddish pixel, so the red was the underline.
    EXPECT_EQ(reddish(), 0);
}

} // namespace
