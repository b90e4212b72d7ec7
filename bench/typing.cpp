// Typing latency of the paper editor: from a key event to the end of the deferred update and a
// paint of the visible area, for realistic Markdown of about 10 KB, 100 KB and 1 MB, typing at
// the end, in the middle, and pressing Return in the middle.
//
// Each line gives wall-clock figures; a second line ("typing-cpu") gives the main thread's CPU time
// for the same keys, which other programs on a busy machine cannot inflate.
//
// Keys arrive 60 ms apart (about 200 words a minute, faster than anyone types), and the event
// loop runs in between, so the letter strikes alive at each key are as many as fast typing
// makes. BENCH_KEY_GAP_MS=0 sends them back to back.
#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "PaperEditor.h"
#include "PaperEditorCoordinator.h"
#include "WritingFontLookup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

const QStringList words = {
    QStringLiteral("typewriter"),
    QStringLiteral("paper"),
    QStringLiteral("ribbon"),
    QStringLiteral("the"),
    QStringLiteral("a"),
    QStringLiteral("letter"),
    QStringLiteral("carriage"),
    QStringLiteral("ink"),
    QStringLiteral("and"),
    QStringLiteral("of"),
    QStringLiteral("platen"),
    QStringLiteral("keys"),
    QStringLiteral("struck"),
    QStringLiteral("softly"),
    QStringLiteral("margin"),
    QStringLiteral("line"),
    QStringLiteral("writing"),
    QStringLiteral("desk"),
    QStringLiteral("lamp"),
    QStringLiteral("evening"),
};

QString sentence(QRandomGenerator &random)
{
    QStringList parts;
    const int count = random.bounded(6, 18);
    for (int i = 0; i < count; ++i) {
        QString word = words[random.bounded(int(words.size()))];
        switch (random.bounded(14)) {
        case 0:
            word = QStringLiteral("**") + word + QStringLiteral("**");
            break;
        case 1:
            word = QStringLiteral("*") + word + QStringLiteral("*");
            break;
        case 2:
            word = QStringLiteral("`") + word + QStringLiteral("`");
            break;
        case 3:
            word = QStringLiteral("[") + word + QStringLiteral("](https://example.org/") + word
                + QStringLiteral(")");
            break;
        default:
            break;
        }
        parts << word;
    }
    QString text = parts.join(u' ');
    text[0] = text[0].toUpper();
    return text + QStringLiteral(". ");
}

// Headings, paragraphs, lists, quotes, fenced code and tables in proportions of ordinary notes.
QString markdown(qsizetype bytes)
{
    QRandomGenerator random(7);
    QString text;
    int section = 0;
    while (text.size() < bytes) {
        text += QStringLiteral("## Section %1\n\n").arg(++section);
        for (int paragraph = random.bounded(2, 5); paragraph > 0; --paragraph) {
            for (int s = random.bounded(2, 6); s > 0; --s)
                text += sentence(random);
            text += QStringLiteral("\n\n");
        }
        switch (random.bounded(4)) {
        case 0:
            for (int item = random.bounded(3, 7); item > 0; --item)
                text += QStringLiteral("- ") + sentence(random) + u'\n';
            break;
        case 1:
            text += QStringLiteral("> ") + sentence(random) + QStringLiteral("\n> ") + sentence(random)
                + u'\n';
            break;
        case 2:
            text += QStringLiteral("```cpp\nint main() {\n    return 0;\n}\n```\n");
            break;
        default:
            text += QStringLiteral("| Key | Sound |\n|---|---|\n| a | down |\n| Return | heavy |\n");
            break;
        }
        text += u'\n';
    }
    return text;
}

struct Sample {
    double wall;
    double cpu;
};

double threadCpuMs()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Figures {
    double p50;
    double p99;
};

Figures percentiles(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        return samples[std::min(samples.size() - 1, size_t(q * (samples.size() - 1) + 0.5))];
    };
    return {at(0.50), at(0.99)};
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// One key press and release, measured to the end of the deferred update and a paint.
Sample strike(PaperEditor &editor, int key, const QString &text)
{
    InkTextView *view = editor.textView();
    QElapsedTimer timer;
    const double cpuStart = threadCpuMs();
    timer.start();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(view, &release);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    editor.coordinator()->flushUpdate();
    view->viewport()->repaint();
    const Sample sample {timer.nsecsElapsed() / 1e6, threadCpuMs() - cpuStart};
    // Whatever the pass queued beyond the update (strike frames, a second caret report) runs
    // between keys, as it would between real key presses.
    static const int gap = qEnvironmentVariableIsSet("BENCH_KEY_GAP_MS")
        ? qEnvironmentVariableIntValue("BENCH_KEY_GAP_MS")
        : 60;
    settle();
    while (timer.elapsed() < gap) {
        QThread::msleep(2);
        QCoreApplication::processEvents();
    }
    return sample;
}

void run(const QString &label, qsizetype bytes, const QString &position)
{
    PaperEditorContent content;
    content.pageID = QUuid::createUuid();
    content.text = markdown(bytes);
    content.usesMarkdownSource = true;
    PaperEditor editor(content);
    editor.resize(1000, 800);
    editor.show();
    settle();
    editor.coordinator()->flushUpdate();
    editor.textView()->inkLayout()->ensureLaidOut();
    settle();

    InkTextView *view = editor.textView();
    QTextCursor cursor = view->textCursor();
    if (position == QStringLiteral("end")) {
        cursor.movePosition(QTextCursor::End);
    } else {
        // The end of a paragraph halfway down.
        QTextBlock block = view->document()->findBlock(view->document()->characterCount() / 2);
        while (block.isValid() && block.length() < 40)
            block = block.next();
        cursor.setPosition(block.position() + block.length() - 1);
    }
    view->setTextCursor(cursor);
    settle();

    const QString typed = QStringLiteral("the quick brown fox jumps over the lazy dog ");
    std::vector<double> samples;
    std::vector<double> cpu;
    if (position == QStringLiteral("return")) {
        for (int i = 0; i < 20; ++i) {
            const Sample sample = strike(editor, Qt::Key_Return, QStringLiteral("\r"));
            samples.push_back(sample.wall);
            cpu.push_back(sample.cpu);
        }
    } else {
        for (int i = 0; i < 200; ++i) {
            const QChar c = typed[i % typed.size()];
            const int key = c == u' ' ? int(Qt::Key_Space) : int(Qt::Key_A) + (c.unicode() - 'a');
            const Sample sample = strike(editor, key, QString(c));
            samples.push_back(sample.wall);
            cpu.push_back(sample.cpu);
        }
    }
    const Figures figures = percentiles(samples);
    const Figures cpuFigures = percentiles(cpu);
    std::printf("typing size=%s pos=%s styler=off p50_ms=%.3f p99_ms=%.3f\n", qPrintable(label),
        qPrintable(position), figures.p50, figures.p99);
    std::printf("typing-cpu size=%s pos=%s styler=off p50_ms=%.3f p99_ms=%.3f\n", qPrintable(label),
        qPrintable(position), cpuFigures.p50, cpuFigures.p99);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WritingFontLookup::registerBundledFonts();
    const std::pair<const char *, qsizetype> sizes[]
        = {{"10KB", 10'000}, {"100KB", 100'000}, {"1MB", 1'000'000}};
    for (const auto &[label, bytes] : sizes) {
        for (const char *position : {"end", "middle", "return"})
            run(QString::fromLatin1(label), bytes, QString::fromLatin1(position));
    }
    return 0;
}
