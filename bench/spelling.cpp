// Spelling on the paper: how long a 1 MB Markdown document takes to show its first page with
// checking off and on ("first_page_ms", from creating the editor to the end of its first paint),
// how long checking the paragraphs in and near view takes once the paper is still, with an empty
// word cache ("cold") and a full one ("warm"), and the longest slice the check ran in between
// keys. The text is ordinary notes with about one word in twenty misspelt.
#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "MarkdownPaperStyler.h"
#include "PaperEditor.h"
#include "PaperEditorCoordinator.h"
#include "PaperSpelling.h"
#include "PaperStage.h"
#include "SpellChecker.h"
#include "WritingFontLookup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

QString notes(qsizetype bytes)
{
    static const QStringList words = QStringLiteral(
        "the paper and ink of a typewriter struck softly on the platen while evening light fell "
        "across the writing desk where letters waited in the margin for carriage return keys "
        "ribbon lamp window garden morning quiet story chapter sentence word page")
                                         .split(u' ');
    QRandomGenerator random(11);
    QString text;
    int section = 0;
    while (text.size() < bytes) {
        text += QStringLiteral("## Section %1\n\n").arg(++section);
        for (int paragraph = 0; paragraph < 3; ++paragraph) {
            QStringList sentence;
            for (int i = random.bounded(40, 90); i > 0; --i) {
                QString word = words[random.bounded(int(words.size()))];
                if (random.bounded(20) == 0) {
                    // A typo: two letters swapped, or a made-up word.
                    if (word.size() > 3)
                        std::swap(word[1], word[2]);
                    else
                        word = QStringLiteral("qz") + word;
                }
                if (random.bounded(25) == 0)
                    word = u'`' + word + u'`';
                sentence << word;
            }
            text += sentence.join(u' ') + QStringLiteral(".\n\n");
        }
        if (section % 3 == 0)
            text += QStringLiteral("```\nint mian() { retrun 0; }\n```\n\n");
    }
    return text;
}

class FirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

SpellChecker &checker()
{
    static SpellChecker made(SpellingLanguages::installed(), QString());
    made.setLanguage(QStringLiteral("en_US"));
    made.waitForDictionary();
    return made;
}

void run(const QString &text, bool spelled)
{
    QElapsedTimer clock;
    clock.start();
    PaperEditorContent content;
    content.pageID = QUuid::createUuid();
    content.text = text;
    content.usesMarkdownSource = true;
    auto *editor = new PaperEditor(content);
    auto styler = std::make_unique<MarkdownPaperStyler>();
    const MarkdownPaperStyler *styled = styler.get();
    std::unique_ptr<PaperSpelling> spelling;
    if (spelled)
        spelling = std::make_unique<PaperSpelling>(*editor->textView(), styler.get(), checker());
    editor->setStyler(std::move(styler));
    auto stage = std::make_unique<PaperStage>(editor);
    stage->resize(1040, 858);
    FirstPaint paint;
    editor->textView()->viewport()->installEventFilter(&paint);
    stage->show();
    while (!paint.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double firstPage = clock.nsecsElapsed() / 1e6;

    double cold = 0;
    double warm = 0;
    double longestSlice = 0;
    int underlined = 0;
    if (spelling) {
        // The check the first page scheduled, slice by slice, as the event loop runs it.
        while (spelling->pending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        longestSlice = spelling->longestSlice() / 1e6;
        const QTextDocument *document = editor->textView()->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            underlined += editor->textView()->inkLayout()->misspellings(block).size();
        // Warm: everything checked again after the checker changed, every word in the cache.
        checker().ignore(QStringLiteral("zzzz"));
        clock.restart();
        spelling->checkNow();
        warm = clock.nsecsElapsed() / 1e6;
        // Cold: a checker that has seen no word yet.
        SpellChecker fresh(SpellingLanguages::installed(), QString());
        fresh.setLanguage(QStringLiteral("en_US"));
        fresh.waitForDictionary();
        PaperSpelling coldSpelling(*editor->textView(), styled, fresh);
        clock.restart();
        coldSpelling.checkNow();
        cold = clock.nsecsElapsed() / 1e6;
    }
    std::printf("spelling size=1MB spell=%s first_page_ms=%.1f", spelled ? "on" : "off", firstPage);
    if (spelled)
        std::printf(" check_cold_ms=%.2f check_warm_ms=%.2f longest_slice_ms=%.2f underlined_near_view=%d",
            cold, warm, longestSlice, underlined);
    std::printf("\n");
    std::fflush(stdout);
    spelling.reset();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WritingFontLookup::registerBundledFonts();
    checker();
    const QString text = notes(1'000'000);
    // Alternating, three times each, so that a busy machine weighs on both alike.
    for (int round = 0; round < 3; ++round) {
        run(text, false);
        run(text, true);
    }
    return 0;
}
