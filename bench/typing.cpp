// Typing latency of the paper editor: from a key event to the end of the deferred update and the
// repaint the window makes for it ("paint=window": what changed, with fed paper moved rather than
// drawn again; "painted_px_p50" says how much was drawn), for realistic Markdown of about 10 KB,
// 100 KB and 1 MB, typing at the end, in the middle (a list item in the larger documents), at the
// end of a plain paragraph past the middle ("pos=paragraph", which the styler rescans alone), and
// pressing Return in the middle, pasting a paragraph before the first plain one and cutting it and
// pasting it back ("pos=cut"); then the same with the Markdown paper styler on, and caret movement with the
// arrow keys from the middle of the document ("pos=caret"). Caret moves are measured a second time repainting
// the whole visible area after every key ("paint=full"), the most a key's paint can cost. With the styler on
// a "typing-parts" line splits the median key into the styler's steps (parse and scan, character styles and
// elements, reveal, block styles handed to the layout with the relayout they cause), the rest of the pass
// (the key's own edit and layout, feeding the paper) and the paint.
//
// Each line gives wall-clock figures; a second line ("typing-cpu") gives the main thread's CPU time
// for the same keys, which other programs on a busy machine cannot inflate.
//
// Keys arrive 60 ms apart (about 200 words a minute, faster than anyone types), and the event
// loop runs in between, so the letter strikes alive at each key are as many as fast typing
// makes. BENCH_KEY_GAP_MS=0 sends them back to back. BENCH_STYLER=on|off, BENCH_SIZE=100KB and
// BENCH_POS=caret run a part; BENCH_DUMP=1 lists every key's figures on standard error.
//
// Every figure is taken on three desks, in one run so that they compare: the plain stand-in sheet
// ("desk=off"), and the writing desk with its paper texture, rail and capsule by day
// ("desk=on light=day") and with the lamp at night ("desk=on light=night"). BENCH_DESK=off, day
// or night runs one.
//
// BENCH_SPELL=on runs every figure twice, without and with spelling checked on the paper (American
// English, "spell=off" and "spell=on" on each line).
//
// BENCH_SOUND=on plays every key's sound through the key-sound sampler into a throw-away
// PulseAudio null sink, as the application does ("sound=on" on each line), to show what sound
// costs the typing.
//
// Every line names its document: "doc=bench" is the document above. "doc=novel" and "doc=notes"
// (bench/support/TypingDocuments) are a novel in one file with footnotes and link references, and
// notes full of nested and task lists, quotes, fenced code and tables, at 100 KB, 1 MB and 10 MB,
// typed into with the styler on at the places such documents have (bench/support/TypingPositions):
// the end, the middle of a paragraph, a heading, a list item, a quote, the paragraph right after a
// list, a table row; and pressing Return in a paragraph, Backspace joining two paragraphs, pasting
// a paragraph, cutting a paragraph and pasting it back ("pos=cut", each of the two measured), and
// caret moves. Their lines run on the plain sheet unless BENCH_DESK says otherwise,
// and with fewer keys at 10 MB. BENCH_DOC=novel (or notes, bench) runs one kind; BENCH_POS takes
// these positions' names too.
//
// Each kind and size also gets a "memory" line from a fresh child process (the benchmark runs
// itself again), so that its figures are that document's alone: the writing desk with the styler
// on as the application shows a document, "first_page_ms" from handing the editor the text to the
// first paint of the styled page (and the main thread's CPU time for it, "first_page_cpu_ms", which
// a busy machine does not inflate), then every block laid out and keys typed at the end and in the
// middle; "rss_peak_mb" is the most the process held resident, "rss_base_mb" what it held before
// the document. BENCH_POS=memory runs only these; BENCH_MEMORY=off leaves them out;
// BENCH_MEMORY_KEYS=N types N keys at each place instead (0: opening, styling and layout only);
// BENCH_PHASES=1 prints to stderr what the memory run held and its first refresh cost at each
// step (the editor made, the first page, every block styled, every block laid out), and the
// catch-up slices that style the rest: how many, the longest, and when the whole scan was done.
//
// `bench-typing --doc FILE [--pos WORD|FRACTION]` measures a Markdown file of one's own
// ("doc=file"): every position it has, or with --pos typing, Return, Backspace, pasting, a cut and caret
// moves at the end of the first occurrence of WORD or at FRACTION (0 to 1) of the text ("at=").
// `bench-typing --write KIND BYTES` prints a generated document.
#include "../tests/support/PulseNullSink.h"
#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "MarkdownFile.h"
#include "MarkdownFileLineEndings.h"
#include "MarkdownPaperStyler.h"
#include "PaperEditor.h"
#include "PaperEditorCoordinator.h"
#include "PaperSheet.h"
#include "PaperSpelling.h"
#include "PaperStage.h"
#include "ProcessMemory.h"
#include "RapworthAudio.h"
#include "SpellChecker.h"
#include "TypingDocuments.h"
#include "TypingPositions.h"
#include "WritingFontLookup.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum class Paint { window, full };
enum class Desk { off, day, night };

bool soundOn()
{
    static const bool on = qgetenv("BENCH_SOUND") == "on";
    return on;
}

bool spellCompared()
{
    static const bool on = qgetenv("BENCH_SPELL") == "on";
    return on;
}

// Whether the run under way checks spelling.
bool spelling = false;

// The process's checker, its dictionary read before the first key.
SpellChecker &benchChecker()
{
    static SpellChecker checker(SpellingLanguages::installed(), QString());
    static const bool ready = [] {
        checker.setLanguage(QStringLiteral("en_US"));
        checker.waitForDictionary();
        return true;
    }();
    (void)ready;
    return checker;
}

const char *deskLabel(Desk desk)
{
    static std::string label;
    label = desk == Desk::off ? "desk=off light=day"
        : desk == Desk::day   ? "desk=on light=day"
                              : "desk=on light=night";
    if (soundOn())
        label += " sound=on";
    if (spellCompared())
        label += spelling ? " spell=on" : " spell=off";
    return label.c_str();
}

// Counts what the viewport paints.
class PaintCounter : public QObject {
public:
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
                pixels += qint64(rect.width()) * rect.height();
        }
        return false;
    }
};

struct Sample {
    double wall = 0;
    double cpu = 0;
    double paint = 0;
    double key = 0; // the key events themselves, to the end of the press and release
    double update = 0; // the deferred update
    qint64 paintedPixels = 0;
    qsizetype pictures = 0; // line pictures made
    MarkdownPaperStyler::Timing styler;
    QString line; // the start of the caret's block afterwards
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
Sample strike(PaperEditor &editor, int key, const QString &text, Paint paint, PaintCounter &counter,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    InkTextView *view = editor.textView();
    counter.pixels = 0;
    const qsizetype picturesBefore = view->inkLayout()->linePictureCount();
    QElapsedTimer timer;
    const double cpuStart = threadCpuMs();
    timer.start();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(view, &release);
    const qint64 afterKey = timer.nsecsElapsed();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    editor.coordinator()->flushUpdate();
    const qint64 beforePaint = timer.nsecsElapsed();
    if (paint == Paint::full)
        view->viewport()->repaint();
    else
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    Sample sample;
    sample.wall = timer.nsecsElapsed() / 1e6;
    sample.cpu = threadCpuMs() - cpuStart;
    sample.paint = (timer.nsecsElapsed() - beforePaint) / 1e6;
    sample.key = afterKey / 1e6;
    sample.update = (beforePaint - afterKey) / 1e6;
    sample.paintedPixels = counter.pixels;
    sample.pictures = view->inkLayout()->linePictureCount() - picturesBefore;
    if (const auto *styler = dynamic_cast<MarkdownPaperStyler *>(editor.styler()))
        sample.styler = styler->lastTiming();
    if (qEnvironmentVariableIsSet("BENCH_DUMP"))
        sample.line = view->textCursor().block().text().left(24);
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

Sample strikeLetter(PaperEditor &editor, int index, Paint paint, PaintCounter &counter)
{
    static const QString typed = QStringLiteral("the quick brown fox jumps over the lazy dog ");
    const QChar c = typed[index % typed.size()];
    const int key = c == u' ' ? int(Qt::Key_Space) : int(Qt::Key_A) + (c.unicode() - 'a');
    return strike(editor, key, QString(c), paint, counter);
}

double median(std::vector<double> values)
{
    return values.empty() ? 0 : percentiles(std::move(values)).p50;
}

// A document to type into, and what its lines call it.
struct Document {
    QString kind; // bench, novel, notes or file
    QString size; // 100KB; for a file its name and size
    QString text;
};

// One measured line: the document, where and how it is typed into.
struct Run {
    QString position;
    QString at; // the marker of `--pos`, or empty
    bool styled = true;
    Paint paint = Paint::window;
    Desk desk = Desk::off;
    int keys = 200;
};

// The editor on its sheet as the window holds it: 1000 × 800 points of paper.
struct OpenEditor {
    PaperEditor *editor = nullptr;
    std::unique_ptr<QWidget> host;
    PaintCounter counter;
    std::unique_ptr<PaperSpelling> spelled; // goes before the editor it checks
};

void open(OpenEditor &open, const QString &text, bool styled, Desk desk)
{
    PaperEditorContent content;
    content.pageID = QUuid::createUuid();
    content.text = text;
    content.usesMarkdownSource = true;
    content.preferences.nightMode = desk == Desk::night;
    open.editor = new PaperEditor(content);
    MarkdownPaperStyler *styler = nullptr;
    if (styled) {
        auto owned = std::make_unique<MarkdownPaperStyler>();
        styler = owned.get();
        open.editor->setStyler(std::move(owned));
    }
    if (spelling)
        open.spelled = std::make_unique<PaperSpelling>(*open.editor->textView(), styler, benchChecker());
    if (soundOn())
        QObject::connect(open.editor, &PaperEditor::keyEvent, [](const InkKeyEvent &event) {
            RapworthAudio::shared().play(event, TypewriterSound::classic, 1.0);
        });
    if (desk == Desk::off) {
        auto *sheet = new PaperSheet(open.editor);
        sheet->setPreferences(content.preferences);
        open.host.reset(sheet);
    } else {
        auto *stage = new PaperStage(open.editor);
        stage->setPreferences(content.preferences);
        // As in the application, the key sounds (when on) are the sampler's above, not the stage's.
        stage->onKeyEvent = [](const InkKeyEvent &) {};
        open.host.reset(stage);
    }
    open.host->resize(1040, 858);
    open.host->show();
    open.editor->textView()->viewport()->installEventFilter(&open.counter);
}

// Where the first document's own positions put the caret, as they always have.
int benchPosition(const QTextDocument &document, const QString &position)
{
    if (position == QStringLiteral("end"))
        return document.characterCount() - 1;
    if (position == QStringLiteral("paragraph")) {
        // The end of the first plain paragraph (between blank lines, no list, quote or heading)
        // past the middle.
        QTextBlock block = document.findBlock(document.characterCount() / 2);
        const auto plain = [](const QTextBlock &b) {
            const QString text = b.text();
            return text.size() >= 40 && text[0].isLetter() && b.previous().isValid()
                && b.previous().text().isEmpty() && b.next().isValid() && b.next().text().isEmpty();
        };
        while (block.isValid() && !plain(block))
            block = block.next();
        return block.position() + block.length() - 1;
    }
    // The end of a paragraph halfway down.
    QTextBlock block = document.findBlock(document.characterCount() / 2);
    while (block.isValid() && block.length() < 40)
        block = block.next();
    return block.position() + block.length() - 1;
}

// Where `run` puts the caret in `document`; -1 when the document has no such place.
int caretPosition(const Document &doc, const Run &run, const QTextDocument &document)
{
    if (!run.at.isEmpty())
        return TypingPositions::marker(document, run.at);
    // A cut takes the paragraph a paste goes before.
    const QString &position = run.position == QStringLiteral("cut") ? QStringLiteral("paste") : run.position;
    if (doc.kind == QStringLiteral("bench") && position != QStringLiteral("paste"))
        return benchPosition(document, position);
    return TypingPositions::find(document, position);
}

QString lineKeys(const Document &doc, const Run &run)
{
    QString keys = QStringLiteral("doc=%1 size=%2 pos=%3").arg(doc.kind, doc.size, run.position);
    if (!run.at.isEmpty())
        keys += QStringLiteral(" at=") + QString(run.at).replace(u' ', u'_');
    return keys;
}

// The document open with every block laid out, as the background layout leaves it.
void openLaidOut(OpenEditor &opened, const QString &text, bool styled, Desk desk)
{
    open(opened, text, styled, desk);
    settle();
    opened.editor->coordinator()->flushUpdate();
    if (auto *styler = dynamic_cast<MarkdownPaperStyler *>(opened.editor->styler())) {
        while (styler->catchUp(*opened.editor->textView())) { }
    }
    opened.editor->textView()->inkLayout()->ensureLaidOut();
    settle();
}

// Types as `run` says into the open document.
void measureIn(OpenEditor &opened, const Document &doc, const Run &run)
{
    PaperEditor &editor = *opened.editor;
    PaintCounter &counter = opened.counter;
    const Paint paint = run.paint;
    InkTextView *view = editor.textView();
    const int place = caretPosition(doc, run, *view->document());
    if (place < 0)
        return;
    QTextCursor cursor = view->textCursor();
    cursor.setPosition(place);
    view->setTextCursor(cursor);
    settle();

    std::vector<Sample> all;
    const QString &position = run.position;
    if (position == QStringLiteral("caret")) {
        // Mostly down through the lines, now and then along one: every move reveals or hides the
        // syntax of the line it reaches, or nothing at all.
        for (int i = 0; i < run.keys; ++i) {
            const int key = i % 4 == 3 ? int(Qt::Key_Right) : int(Qt::Key_Down);
            all.push_back(strike(editor, key, QString(), paint, counter));
        }
    } else if (position == QStringLiteral("return")) {
        for (int i = 0; i < run.keys; ++i) {
            all.push_back(strike(editor, Qt::Key_Return, QStringLiteral("\r"), paint, counter));
            if (doc.kind != QStringLiteral("bench")) {
                // On a few letters, so that every Return splits the paragraph rather than adding
                // blank lines.
                QTextCursor next = view->textCursor();
                next.movePosition(QTextCursor::NextWord, QTextCursor::MoveAnchor, 2);
                view->setTextCursor(next);
                editor.coordinator()->flushUpdate();
                settle();
            }
        }
    } else if (position == QStringLiteral("backspace")) {
        for (int i = 0; i < run.keys; ++i) {
            const int before = view->textCursor().position();
            const QChar deleted = view->document()->characterAt(before - 1);
            all.push_back(strike(editor, Qt::Key_Backspace, QString(), paint, counter));
            // What the key took back in place, unmeasured (between paragraphs the blank line), for
            // the next key to take it again.
            QTextCursor restore = view->textCursor();
            if (deleted == QChar::ParagraphSeparator)
                restore.insertBlock();
            else
                restore.insertText(QString(deleted));
            view->setTextCursor(restore);
            editor.coordinator()->flushUpdate();
            settle();
        }
    } else if (position == QStringLiteral("paste")) {
        QTextBlock paragraph = view->document()->findBlock(place);
        QApplication::clipboard()->setText(paragraph.text() + QStringLiteral("\n\n"));
        for (int i = 0; i < run.keys; ++i)
            all.push_back(strike(editor, Qt::Key_V, QString(), paint, counter, Qt::ControlModifier));
    } else if (position == QStringLiteral("cut")) {
        // The paragraph and the blank line after it selected, unmeasured, then cut and pasted
        // back in place: each measured on its own.
        for (int i = 0; i < run.keys; ++i) {
            const QTextBlock paragraph = view->document()->findBlock(place);
            const QTextBlock blank = paragraph.next();
            QTextCursor selection = view->textCursor();
            selection.setPosition(paragraph.position());
            selection.setPosition(blank.isValid() && blank.next().isValid()
                    ? blank.next().position()
                    : paragraph.position() + paragraph.length() - 1,
                QTextCursor::KeepAnchor);
            view->setTextCursor(selection);
            editor.coordinator()->flushUpdate();
            settle();
            all.push_back(strike(editor, Qt::Key_X, QString(), paint, counter, Qt::ControlModifier));
            all.push_back(strike(editor, Qt::Key_V, QString(), paint, counter, Qt::ControlModifier));
        }
    } else {
        for (int i = 0; i < run.keys; ++i)
            all.push_back(strikeLetter(editor, i, paint, counter));
    }
    std::vector<double> samples;
    std::vector<double> cpu;
    for (const Sample &sample : all) {
        samples.push_back(sample.wall);
        cpu.push_back(sample.cpu);
    }
    const Figures figures = percentiles(samples);
    if (qEnvironmentVariableIsSet("BENCH_DUMP")) {
        for (size_t i = 0; i < all.size(); ++i)
            std::fprintf(stderr,
                "%zu wall=%.3f key=%.3f update=%.3f paint=%.3f scan=%.3f rescanned=%d apply=%.3f reveal=%.3f "
                "written=%d px=%lld pictures=%lld line=\"%s\"\n",
                i, all[i].wall, all[i].key, all[i].update, all[i].paint, all[i].styler.scan / 1e6,
                int(all[i].styler.rescanned), all[i].styler.apply / 1e6, all[i].styler.reveal / 1e6,
                all[i].styler.blocksWritten, (long long)all[i].paintedPixels, (long long)all[i].pictures,
                qPrintable(all[i].line));
    }
    const Figures cpuFigures = percentiles(cpu);
    const QByteArray keys = lineKeys(doc, run).toUtf8();
    const char *on = run.styled ? "on" : "off";
    const char *painted = paint == Paint::full ? "full" : "window";
    std::vector<double> pixels;
    for (const Sample &sample : all)
        pixels.push_back(double(sample.paintedPixels));
    std::printf("typing %s styler=%s paint=%s %s p50_ms=%.3f p99_ms=%.3f painted_px_p50=%.0f\n",
        keys.constData(), on, painted, deskLabel(run.desk), figures.p50, figures.p99, median(pixels));
    std::printf("typing-cpu %s styler=%s paint=%s %s p50_ms=%.3f p99_ms=%.3f\n", keys.constData(), on,
        painted, deskLabel(run.desk), cpuFigures.p50, cpuFigures.p99);
    if (run.styled) {
        std::vector<double> scan, style, reveal, apply, rest, paintMs, written;
        for (const Sample &sample : all) {
            const MarkdownPaperStyler::Timing &t = sample.styler;
            const double styler = (t.scan + t.style + t.reveal + t.apply) / 1e6;
            scan.push_back(t.scan / 1e6);
            style.push_back(t.style / 1e6);
            reveal.push_back(t.reveal / 1e6);
            apply.push_back(t.apply / 1e6);
            paintMs.push_back(sample.paint);
            rest.push_back(std::max(sample.wall - styler - sample.paint, 0.0));
            written.push_back(t.blocksWritten);
        }
        std::printf("typing-parts %s styler=on paint=%s %s scan_ms=%.3f style_ms=%.3f reveal_ms=%.3f "
                    "apply_ms=%.3f edit_layout_feed_ms=%.3f paint_ms=%.3f blocks_written=%.0f\n",
            keys.constData(), painted, deskLabel(run.desk), median(scan), median(style), median(reveal),
            median(apply), median(rest), median(paintMs), median(written));
    }
    std::fflush(stdout);
}

void measure(const Document &doc, const Run &run)
{
    OpenEditor opened;
    openLaidOut(opened, doc.text, run.styled, run.desk);
    measureIn(opened, doc, run);
}

// Sees the viewport's first paint of a styled page.
class FirstStyledPaint : public QObject {
public:
    explicit FirstStyledPaint(PaperEditor &editor)
        : m_editor(editor)
    {
    }
    bool seen = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            const auto *styler = dynamic_cast<MarkdownPaperStyler *>(m_editor.styler());
            seen = !styler || styler->lastTiming().scan > 0;
        }
        return false;
    }

private:
    PaperEditor &m_editor;
};

// The document opened as the application opens it, typed into, and what that held in memory.
void measureMemory(const Document &doc, int keys)
{
    const double base = ProcessMemory::residentMb();
    OpenEditor opened;
    QElapsedTimer clock;
    const double cpuStart = threadCpuMs();
    clock.start();
    open(opened, doc.text, true, Desk::day);
    if (qEnvironmentVariableIsSet("BENCH_PHASES"))
        std::fprintf(stderr, "phase constructed cpu=%.1f rss=%.1f hwm=%.1f\n", threadCpuMs() - cpuStart,
            ProcessMemory::residentMb(), ProcessMemory::peakResidentMb());
    PaperEditor &editor = *opened.editor;
    FirstStyledPaint firstPaint(editor);
    editor.textView()->viewport()->installEventFilter(&firstPaint);
    while (!firstPaint.seen && clock.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const double firstPage = clock.nsecsElapsed() / 1e6;
    const double firstPageCpu = threadCpuMs() - cpuStart;
    const double opening = ProcessMemory::residentMb();
    const double openingPeak = ProcessMemory::peakResidentMb();
    if (qEnvironmentVariableIsSet("BENCH_PHASES")) {
        std::fprintf(stderr, "phase open rss=%.1f hwm=%.1f\n", opening, openingPeak);
        if (auto *styler = dynamic_cast<MarkdownPaperStyler *>(editor.styler()))
            std::fprintf(stderr, "phase first-refresh scan=%.1f style=%.1f reveal=%.1f apply=%.1f\n",
                styler->lastTiming().scan / 1e6, styler->lastTiming().style / 1e6,
                styler->lastTiming().reveal / 1e6, styler->lastTiming().apply / 1e6);
    }

    // Every block styled and laid out, as the background styling and layout leave a document that
    // stays open.
    // The longest slice is how long a key pressed meanwhile waits at most.
    int slices = 0;
    double longestSlice = 0;
    double scanned = 0;
    if (auto *styler = dynamic_cast<MarkdownPaperStyler *>(editor.styler())) {
        for (bool more = true; more; ++slices) {
            const double sliceStart = threadCpuMs();
            more = styler->catchUp(*editor.textView());
            longestSlice = std::max(longestSlice, threadCpuMs() - sliceStart);
            if (scanned == 0 && !styler->scanning())
                scanned = threadCpuMs() - cpuStart;
        }
    }
    if (qEnvironmentVariableIsSet("BENCH_PHASES"))
        std::fprintf(stderr,
            "phase caughtup rss=%.1f hwm=%.1f slices=%d longest_slice_cpu_ms=%.1f "
            "whole_scan_done_cpu_ms=%.1f\n",
            ProcessMemory::residentMb(), ProcessMemory::peakResidentMb(), slices, longestSlice, scanned);
    editor.textView()->inkLayout()->ensureLaidOut();
    settle();
    if (qEnvironmentVariableIsSet("BENCH_PHASES"))
        std::fprintf(stderr, "phase laidout rss=%.1f hwm=%.1f\n", ProcessMemory::residentMb(),
            ProcessMemory::peakResidentMb());
    InkTextView *view = editor.textView();
    for (const QString &position : {QStringLiteral("end"), QStringLiteral("middle")}) {
        const int place = TypingPositions::find(*view->document(), position);
        if (place < 0)
            continue;
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(place);
        view->setTextCursor(cursor);
        settle();
        for (int i = 0; i < keys; ++i)
            strikeLetter(editor, i, Paint::window, opened.counter);
        if (qEnvironmentVariableIsSet("BENCH_PHASES"))
            std::fprintf(stderr, "phase typed-%s rss=%.1f hwm=%.1f\n", qPrintable(position),
                ProcessMemory::residentMb(), ProcessMemory::peakResidentMb());
    }
    for (int i = 0; i < keys / 2; ++i)
        strike(editor, Qt::Key_Down, QString(), Paint::window, opened.counter);
    std::printf("memory doc=%s size=%s styler=on desk=on light=day first_page_ms=%.1f first_page_cpu_ms=%.1f "
                "rss_base_mb=%.1f rss_open_mb=%.1f rss_peak_mb=%.1f\n",
        qPrintable(doc.kind), qPrintable(doc.size), firstPage, firstPageCpu, base, opening,
        ProcessMemory::peakResidentMb());
    std::fflush(stdout);
}

// Runs the memory line of a document in a fresh copy of this program, so that the peak is its own.
void measureMemoryApart(const QStringList &documentArguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        QStringList {QStringLiteral("--memory")} + documentArguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        std::fprintf(
            stderr, "bench-typing: the memory run of %s failed\n", qPrintable(documentArguments.join(u' ')));
}

bool wanted(const char *variable, const QString &value)
{
    return !qEnvironmentVariableIsSet(variable) || qEnvironmentVariable(variable) == value;
}

QString sizeLabel(qsizetype bytes)
{
    if (bytes >= 1'000'000)
        return QString::number(bytes / 1e6, 'f', bytes % 1'000'000 ? 1 : 0) + QStringLiteral("MB");
    return QString::number(bytes / 1e3, 'f', bytes % 1'000 ? 1 : 0) + QStringLiteral("KB");
}

// The desks the new kinds and files are measured on: the plain sheet unless BENCH_DESK asks.
Desk chosenDesk()
{
    const QByteArray desk = qgetenv("BENCH_DESK");
    return desk == "day" ? Desk::day : desk == "night" ? Desk::night : Desk::off;
}

// Every position the document has, each typed with the styler on (and off when BENCH_STYLER=off),
// one after the other in the same open document: opening and laying out 10 MB takes long, and
// the few keys typed at one place change little at the next.
void measureDocument(const Document &doc, qsizetype bytes, const QString &at)
{
    const bool huge = bytes > 5'000'000;
    QStringList positions = at.isEmpty() ? TypingPositions::all() : QStringList {QStringLiteral("typing")};
    positions << QStringLiteral("return") << QStringLiteral("backspace") << QStringLiteral("paste")
              << QStringLiteral("cut") << QStringLiteral("caret");
    const bool styled = qgetenv("BENCH_STYLER") != "off";
    OpenEditor opened;
    openLaidOut(opened, doc.text, styled, chosenDesk());
    for (const QString &position : positions) {
        if (!wanted("BENCH_POS", position))
            continue;
        Run run;
        run.position = position;
        run.at = at;
        run.styled = styled;
        run.desk = chosenDesk();
        const bool fewKeys = position == QStringLiteral("return") || position == QStringLiteral("backspace")
            || position == QStringLiteral("paste") || position == QStringLiteral("cut");
        run.keys = fewKeys ? (huge ? 5 : 30) : (huge ? 20 : 200);
        measureIn(opened, doc, run);
    }
}

int runFirstDocument()
{
    const std::pair<const char *, qsizetype> sizes[]
        = {{"10KB", 10'000}, {"100KB", 100'000}, {"1MB", 1'000'000}};
    for (const auto &[label, bytes] : sizes) {
        if (wanted("BENCH_SIZE", QString::fromLatin1(label)) && wanted("BENCH_POS", QStringLiteral("memory"))
            && qgetenv("BENCH_MEMORY") != "off")
            measureMemoryApart({QStringLiteral("--kind"), QStringLiteral("bench"), QString::number(bytes)});
    }
    // BENCH_STYLER=off or =on runs only that half.
    const QByteArray only = qgetenv("BENCH_STYLER");
    for (const bool styled : {false, true}) {
        if (!only.isEmpty() && only != (styled ? "on" : "off"))
            continue;
        for (const auto &[label, bytes] : sizes) {
            // BENCH_SIZE=100KB runs only that size.
            if (!wanted("BENCH_SIZE", QString::fromLatin1(label)))
                continue;
            const Document doc {
                QStringLiteral("bench"), QString::fromLatin1(label), TypingDocuments::bench(bytes)};
            // BENCH_POS=caret runs only that position.
            for (const char *position : {"end", "middle", "paragraph", "return", "paste", "cut", "caret"}) {
                if (!wanted("BENCH_POS", QString::fromLatin1(position)))
                    continue;
                for (const Desk desk : {Desk::off, Desk::day, Desk::night}) {
                    // BENCH_DESK=off, day or night runs only that desk.
                    const QByteArray onlyDesk = qgetenv("BENCH_DESK");
                    if (!onlyDesk.isEmpty()
                        && onlyDesk
                            != (desk == Desk::off       ? "off"
                                    : desk == Desk::day ? "day"
                                                        : "night"))
                        continue;
                    for (const bool spelled : {false, true}) {
                        if (spelled && !spellCompared())
                            continue;
                        spelling = spelled;
                        Run run;
                        run.position = QString::fromLatin1(position);
                        run.styled = styled;
                        run.desk = desk;
                        run.keys = run.position == QStringLiteral("return") ? 20
                            : run.position == QStringLiteral("paste") || run.position == QStringLiteral("cut")
                            ? 30
                            : 200;
                        measure(doc, run);
                        if (position == std::string_view("caret")) {
                            run.paint = Paint::full;
                            measure(doc, run);
                        }
                    }
                }
            }
        }
    }
    return 0;
}

int runKinds()
{
    const std::pair<const char *, qsizetype> sizes[]
        = {{"100KB", 100'000}, {"1MB", 1'000'000}, {"10MB", 10'000'000}};
    for (const QString &kind : {QStringLiteral("novel"), QStringLiteral("notes")}) {
        if (!wanted("BENCH_DOC", kind))
            continue;
        for (const auto &[label, bytes] : sizes) {
            if (!wanted("BENCH_SIZE", QString::fromLatin1(label)))
                continue;
            if (wanted("BENCH_POS", QStringLiteral("memory")) && qgetenv("BENCH_MEMORY") != "off")
                measureMemoryApart({QStringLiteral("--kind"), kind, QString::number(bytes)});
            if (qgetenv("BENCH_POS") != "memory")
                measureDocument(
                    {kind, QString::fromLatin1(label), TypingDocuments::make(kind, bytes)}, bytes, {});
        }
    }
    return 0;
}

std::optional<Document> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(
            stderr, "bench-typing: cannot read %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    try {
        const MarkdownFile decoded = MarkdownFile::decode(data);
        return Document {QStringLiteral("file"),
            QFileInfo(path).fileName().replace(u' ', u'_') + u':' + sizeLabel(data.size()),
            MarkdownFileLineEndings::plain(decoded.source)};
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench-typing: %s is not text: %s\n", qPrintable(path), error.what());
        return std::nullopt;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WritingFontLookup::registerBundledFonts();
    const QStringList arguments = app.arguments().mid(1);
    const auto argument = [&](const QString &name) {
        const qsizetype at = arguments.indexOf(name);
        return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
    };

    // `--write KIND BYTES` prints a generated document, to open it elsewhere.
    if (arguments.contains(QStringLiteral("--write"))) {
        const QString text = TypingDocuments::make(argument(QStringLiteral("--write")),
            arguments.value(arguments.indexOf(QStringLiteral("--write")) + 2).toLongLong());
        std::fwrite(text.toUtf8().constData(), 1, size_t(text.toUtf8().size()), stdout);
        return text.isEmpty() ? 1 : 0;
    }

    // A child run for one document's memory line: `--memory --kind KIND BYTES` or `--memory --doc FILE`.
    if (arguments.contains(QStringLiteral("--memory"))) {
        std::optional<Document> doc;
        if (!argument(QStringLiteral("--doc")).isEmpty()) {
            doc = readFile(argument(QStringLiteral("--doc")));
        } else {
            const QString kind = argument(QStringLiteral("--kind"));
            const qsizetype bytes
                = arguments.value(arguments.indexOf(QStringLiteral("--kind")) + 2).toLongLong();
            doc = Document {kind, sizeLabel(bytes), TypingDocuments::make(kind, bytes)};
        }
        if (!doc || doc->text.isEmpty())
            return 1;
        // BENCH_MEMORY_KEYS sets how many keys are typed at each place (0: opening and layout only).
        const int keys = qEnvironmentVariableIsSet("BENCH_MEMORY_KEYS")
            ? qEnvironmentVariableIntValue("BENCH_MEMORY_KEYS")
            : doc->text.size() > 5'000'000 ? 30
                                           : 100;
        measureMemory(*doc, keys);
        return 0;
    }

    // The sound server runs in a private runtime folder, never the desktop's.
    QTemporaryDir runtime;
    std::unique_ptr<PulseNullSink> sink;
    if (soundOn()) {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        sink = std::make_unique<PulseNullSink>();
        if (!sink->isRunning()) {
            std::fprintf(stderr, "bench-typing: no sound server: %s\n", qPrintable(sink->problem()));
            return 1;
        }
        RapworthAudio::shared().warmUp();
    }

    if (arguments.contains(QStringLiteral("--doc"))) {
        const QString path = argument(QStringLiteral("--doc"));
        const std::optional<Document> doc = readFile(path);
        if (!doc)
            return 1;
        const QString at = argument(QStringLiteral("--pos"));
        if (!at.isEmpty() && TypingPositions::marker(QTextDocument(doc->text), at) < 0) {
            std::fprintf(stderr, "bench-typing: \"%s\" is neither a fraction from 0 to 1 nor a word in %s\n",
                qPrintable(at), qPrintable(path));
            return 1;
        }
        if (wanted("BENCH_POS", QStringLiteral("memory")) && qgetenv("BENCH_MEMORY") != "off")
            measureMemoryApart({QStringLiteral("--doc"), path});
        if (qgetenv("BENCH_POS") != "memory")
            measureDocument(*doc, doc->text.size(), at);
        return 0;
    }

    // BENCH_DOC=bench, novel or notes runs one kind of document.
    if (wanted("BENCH_DOC", QStringLiteral("bench")))
        runFirstDocument();
    return runKinds();
}
