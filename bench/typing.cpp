// Typing latency of the paper editor: from a key event to the end of the deferred update and the
// repaint the window makes for it ("paint=window": what changed, with fed paper moved rather than
// drawn again; "painted_px_p50" says how much was drawn), for realistic Markdown of about 10 KB,
// 100 KB and 1 MB, typing at the end, in the middle (a list item in the larger documents), at the
// end of a plain paragraph past the middle ("pos=paragraph", which the styler rescans alone), and
// pressing Return in the middle; then the same with the Markdown paper styler on, and caret movement with the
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
#include "../tests/support/PulseNullSink.h"
#include "InkLayoutManager.h"
#include "InkTextView.h"
#include "MarkdownPaperStyler.h"
#include "PaperEditor.h"
#include "PaperEditorCoordinator.h"
#include "PaperSheet.h"
#include "PaperSpelling.h"
#include "PaperStage.h"
#include "RapworthAudio.h"
#include "SpellChecker.h"
#include "WritingFontLookup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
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
Sample strike(PaperEditor &editor, int key, const QString &text, Paint paint, PaintCounter &counter)
{
    InkTextView *view = editor.textView();
    counter.pixels = 0;
    const qsizetype picturesBefore = view->inkLayout()->linePictureCount();
    QElapsedTimer timer;
    const double cpuStart = threadCpuMs();
    timer.start();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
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

double median(std::vector<double> values)
{
    return values.empty() ? 0 : percentiles(std::move(values)).p50;
}

void run(const QString &label, qsizetype bytes, const QString &position, bool styled, Paint paint, Desk desk)
{
    PaperEditorContent content;
    content.pageID = QUuid::createUuid();
    content.text = markdown(bytes);
    content.usesMarkdownSource = true;
    content.preferences.nightMode = desk == Desk::night;
    auto *created = new PaperEditor(content);
    PaperEditor &editor = *created;
    std::unique_ptr<PaperSpelling> spelled;
    if (styled) {
        auto styler = std::make_unique<MarkdownPaperStyler>();
        if (spelling)
            spelled = std::make_unique<PaperSpelling>(*editor.textView(), styler.get(), benchChecker());
        editor.setStyler(std::move(styler));
    } else if (spelling) {
        spelled = std::make_unique<PaperSpelling>(*editor.textView(), nullptr, benchChecker());
    }
    if (soundOn())
        QObject::connect(&editor, &PaperEditor::keyEvent, [](const InkKeyEvent &event) {
            RapworthAudio::shared().play(event, TypewriterSound::classic, 1.0);
        });
    // The editor on its sheet as the window holds it: 1000 × 800 points of paper.
    std::unique_ptr<QWidget> host;
    if (desk == Desk::off) {
        auto *sheet = new PaperSheet(created);
        sheet->setPreferences(content.preferences);
        host.reset(sheet);
    } else {
        auto *stage = new PaperStage(created);
        stage->setPreferences(content.preferences);
        host.reset(stage);
    }
    host->resize(1040, 858);
    host->show();
    PaintCounter counter;
    editor.textView()->viewport()->installEventFilter(&counter);
    settle();
    editor.coordinator()->flushUpdate();
    editor.textView()->inkLayout()->ensureLaidOut();
    settle();

    InkTextView *view = editor.textView();
    QTextCursor cursor = view->textCursor();
    if (position == QStringLiteral("end")) {
        cursor.movePosition(QTextCursor::End);
    } else if (position == QStringLiteral("paragraph")) {
        // The end of the first plain paragraph (between blank lines, no list, quote or heading)
        // past the middle.
        QTextBlock block = view->document()->findBlock(view->document()->characterCount() / 2);
        const auto plain = [](const QTextBlock &b) {
            const QString text = b.text();
            return text.size() >= 40 && text[0].isLetter() && b.previous().isValid()
                && b.previous().text().isEmpty() && b.next().isValid() && b.next().text().isEmpty();
        };
        while (block.isValid() && !plain(block))
            block = block.next();
        cursor.setPosition(block.position() + block.length() - 1);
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
    std::vector<Sample> all;
    if (position == QStringLiteral("caret")) {
        // Mostly down through the lines, now and then along one: every move reveals or hides the
        // syntax of the line it reaches, or nothing at all.
        for (int i = 0; i < 200; ++i) {
            const int key = i % 4 == 3 ? int(Qt::Key_Right) : int(Qt::Key_Down);
            const Sample sample = strike(editor, key, QString(), paint, counter);
            samples.push_back(sample.wall);
            cpu.push_back(sample.cpu);
            all.push_back(sample);
        }
    } else if (position == QStringLiteral("return")) {
        for (int i = 0; i < 20; ++i) {
            const Sample sample = strike(editor, Qt::Key_Return, QStringLiteral("\r"), paint, counter);
            samples.push_back(sample.wall);
            cpu.push_back(sample.cpu);
            all.push_back(sample);
        }
    } else {
        for (int i = 0; i < 200; ++i) {
            const QChar c = typed[i % typed.size()];
            const int key = c == u' ' ? int(Qt::Key_Space) : int(Qt::Key_A) + (c.unicode() - 'a');
            const Sample sample = strike(editor, key, QString(c), paint, counter);
            samples.push_back(sample.wall);
            cpu.push_back(sample.cpu);
            all.push_back(sample);
        }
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
    const char *on = styled ? "on" : "off";
    const char *painted = paint == Paint::full ? "full" : "window";
    std::vector<double> pixels;
    for (const Sample &sample : all)
        pixels.push_back(double(sample.paintedPixels));
    std::printf("typing size=%s pos=%s styler=%s paint=%s %s p50_ms=%.3f p99_ms=%.3f painted_px_p50=%.0f\n",
        qPrintable(label), qPrintable(position), on, painted, deskLabel(desk), figures.p50, figures.p99,
        median(pixels));
    std::printf("typing-cpu size=%s pos=%s styler=%s paint=%s %s p50_ms=%.3f p99_ms=%.3f\n",
        qPrintable(label), qPrintable(position), on, painted, deskLabel(desk), cpuFigures.p50,
        cpuFigures.p99);
    if (styled) {
        std::vector<double> scan, style, reveal, apply, rest, paint, written;
        for (const Sample &sample : all) {
            const MarkdownPaperStyler::Timing &t = sample.styler;
            const double styler = (t.scan + t.style + t.reveal + t.apply) / 1e6;
            scan.push_back(t.scan / 1e6);
            style.push_back(t.style / 1e6);
            reveal.push_back(t.reveal / 1e6);
            apply.push_back(t.apply / 1e6);
            paint.push_back(sample.paint);
            rest.push_back(std::max(sample.wall - styler - sample.paint, 0.0));
            written.push_back(t.blocksWritten);
        }
        std::printf(
            "typing-parts size=%s pos=%s styler=on paint=%s %s scan_ms=%.3f style_ms=%.3f reveal_ms=%.3f "
            "apply_ms=%.3f edit_layout_feed_ms=%.3f paint_ms=%.3f blocks_written=%.0f\n",
            qPrintable(label), qPrintable(position), painted, deskLabel(desk), median(scan), median(style),
            median(reveal), median(apply), median(rest), median(paint), median(written));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    WritingFontLookup::registerBundledFonts();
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
    const std::pair<const char *, qsizetype> sizes[]
        = {{"10KB", 10'000}, {"100KB", 100'000}, {"1MB", 1'000'000}};
    // BENCH_STYLER=off or =on runs only that half.
    const QByteArray only = qgetenv("BENCH_STYLER");
    for (const bool styled : {false, true}) {
        if (!only.isEmpty() && only != (styled ? "on" : "off"))
            continue;
        for (const auto &[label, bytes] : sizes) {
            // BENCH_SIZE=100KB runs only that size.
            if (qEnvironmentVariableIsSet("BENCH_SIZE") && qgetenv("BENCH_SIZE") != label)
                continue;
            // BENCH_POS=caret runs only that position.
            for (const char *position : {"end", "middle", "paragraph", "return", "caret"}) {
                if (qEnvironmentVariableIsSet("BENCH_POS") && qgetenv("BENCH_POS") != position)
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
                        run(QString::fromLatin1(label), bytes, QString::fromLatin1(position), styled,
                            Paint::window, desk);
                        if (position == std::string_view("caret"))
                            run(QString::fromLatin1(label), bytes, QString::fromLatin1(position), styled,
                                Paint::full, desk);
                    }
                }
            }
        }
    }
    return 0;
}
