// Times a full scan of the paper markup on generated documents that look like real notes, split
// into building the line index, parsing and walking the tree, and shows that pathological input
// scales linearly. Prints key=value lines.
#include "MarkdownPaperMarkup.h"
#include "MarkdownParser.h"
#include "MarkdownSourceLines.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A document of about `bytes` UTF-8 bytes: headings, paragraphs with emphasis, code and links,
// nested and task lists, quotes, fenced code and tables. With `accented`, one word in five is
// written with letters outside ASCII, so columns must be converted by walking the line.
QString generate(qsizetype bytes, bool accented)
{
    // The fixed seed makes the generator deterministic, so every call with the same `bytes` and
    // `accented` builds the same document and timings stay comparable between runs.
    QRandomGenerator random(7);
    const QStringList plain {u"paper"_qs, u"ribbon"_qs, u"carriage"_qs, u"letter"_qs, u"typebar"_qs,
        u"platen"_qs, u"margin"_qs, u"ink"_qs, u"sheet"_qs, u"desk"_qs};
    // These words cover two-, three- and four-byte UTF-8 letters, and the emoji takes two UTF-16
    // units, so UTF-8 bytes, UTF-16 units and characters all differ.
    const QStringList foreign {u"Füße"_qs, u"crème"_qs, u"naïve"_qs, u"日本語"_qs, u"😀"_qs};
    auto word = [&] {
        // Only when `accented` is set, and then for one word in five on average.
        if (accented && random.bounded(5) == 0)
            return foreign[random.bounded(int(foreign.size()))];
        return plain[random.bounded(int(plain.size()))];
    };
    auto sentence = [&] {
        QString text;
        // Eight to nineteen words: the upper bound of `bounded` is exclusive.
        const int words = random.bounded(8, 20);
        for (int i = 0; i < words; ++i) {
            const QString w = word();
            // Four of the twelve outcomes wrap the word in markup (emphasis, strong, code, link),
            // so about one word in three carries inline syntax.
            switch (random.bounded(12)) {
            case 0:
                text += QString(u'*' + w + u'*');
                break;
            case 1:
                text += u"**"_qs + w + u"**"_qs;
                break;
            case 2:
                text += QString(u'`' + w + u'`');
                break;
            case 3:
                // For example, "ink" becomes "[ink](notes/ink.md)".
                text += u'[' + w + u"](notes/"_qs + w + u".md)"_qs;
                break;
            default:
                text += w;
            }
            // Words are separated by spaces, and the last one ends with a period.
            text += i + 1 < words ? u' ' : u'.';
        }
        return text;
    };

    QString text;
    int section = 0;
    // The whole text is converted to UTF-8 on every pass, but this happens before any timing. A
    // document can overshoot `bytes` by up to one section.
    while (text.toUtf8().size() < bytes) {
        text += u"## Section "_qs + QString::number(++section) + u"\n\n"_qs;
        for (int i = 0; i < 3; ++i)
            text += sentence() + u' ' + sentence() + u"\n\n"_qs;
        // Block kinds rotate by section number: 0 task list with a nested item, 1 quote with a
        // nested quote, 2 fenced code, 3 aligned table, otherwise ordered list. Numbering starts
        // at 1, so the first section gets the quote.
        switch (section % 5) {
        case 0:
            for (int i = 0; i < 4; ++i)
                text += (i % 2 ? u"- [x] "_qs : u"- [ ] "_qs) + sentence() + u'\n';
            // The two-space indent nests this item under the last task item.
            text += u"  - nested "_qs + sentence() + u"\n\n"_qs;
            break;
        case 1:
            text += u"> "_qs + sentence() + u"\n> "_qs + sentence() + u"\n>\n> > "_qs + sentence()
                + u"\n\n"_qs;
            break;
        case 2:
            text += u"```cpp\nint main() { return 0; }\n// "_qs + word() + u"\n```\n\n"_qs;
            break;
        case 3:
            // The delimiter row sets left, right and centre alignment for the three columns.
            text += u"| Name | Count | Note |\n|:--|--:|:-:|\n"_qs;
            for (int i = 0; i < 5; ++i)
                text
                    += u"| "_qs + word() + u" | "_qs + QString::number(i) + u" | *"_qs + word() + u"* |\n"_qs;
            text += u'\n';
            break;
        default:
            for (int i = 1; i <= 3; ++i)
                text += QString::number(i) + u". "_qs + sentence() + u'\n';
            text += u'\n';
        }
    }
    return text;
}

// Nearest rank with rounding. With 100 values and 0.99, the index is round(98.01) = 98. A fraction
// of 1.0 picks the maximum.
double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}

double milliseconds(const QElapsedTimer &timer)
{
    // Nanoseconds give sub-millisecond resolution for the small documents.
    return double(timer.nsecsElapsed()) / 1e6;
}

void measure(const char *label, qsizetype bytes, bool accented, int runs)
{
    // Generation stays outside the timed region. Every run scans the same text.
    const QString source = generate(bytes, accented);
    std::vector<double> scan, lines, parse, walk;
    size_t styles = 0;
    // The first two runs are warm-up and are dropped, so exactly `runs` samples are kept for each
    // figure.
    for (int run = 0; run < runs + 2; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The whole scan in one call, as the application uses it.
        const MarkdownPaperMarkup markup(source);
        const double whole = milliseconds(timer);
        // Each run scans the same source, so the count from the last run stands for all of them.
        styles = size_t(markup.styles.size());

        timer.restart();
        // The same work is then split up: the line index on its own, then parsing with a walk over
        // the prebuilt index.
        const MarkdownSourceLines index(source);
        const double indexing = milliseconds(timer);
        double walking = 0;
        timer.restart();
        MarkdownParser::withDocument(source, [&](cmark_node *root, cmark_parser *) {
            QElapsedTimer walkTimer;
            walkTimer.start();
            // The walk is timed inside the callback, so the parser's share can be found by
            // subtraction.
            const MarkdownPaperMarkup walked(index, root);
            walking = milliseconds(walkTimer);
            return walked.styles.size();
        });
        // Parse time is the callback's total minus the walk, so it includes whatever
        // `withDocument` does around the callback.
        const double parsing = milliseconds(timer) - walking;
        if (run < 2)
            continue; // warm-up
        scan.push_back(whole);
        lines.push_back(indexing);
        parse.push_back(parsing);
        walk.push_back(walking);
    }
    std::printf("markup size=%s text=%s bytes=%lld styles=%zu scan_ms_p50=%.3f scan_ms_p99=%.3f "
                "lines_ms_p50=%.3f parse_ms_p50=%.3f walk_ms_p50=%.3f\n",
        label, accented ? "accented" : "ascii", static_cast<long long>(source.toUtf8().size()), styles,
        percentile(scan, 0.5), percentile(scan, 0.99), percentile(lines, 0.5), percentile(parse, 0.5),
        percentile(walk, 0.5));
    std::fflush(stdout);
}

void pathological(const char *name, const std::function<QString(int)> &make, int n)
{
    // Each shape is measured at `n` and `2n`. Linear scaling shows as roughly doubled time.
    for (int scale : {n, 2 * n}) {
        const QString source = make(scale);
        std::vector<double> times;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer timer;
            timer.start();
            const MarkdownPaperMarkup markup(source);
            times.push_back(milliseconds(timer));
        }
        // `bytes` here is the QString size in UTF-16 units. Every pathological input is ASCII, so
        // it equals the UTF-8 byte count.
        std::printf("markup pathological=%s n=%d bytes=%lld scan_ms_p50=%.3f\n", name, scale,
            static_cast<long long>(source.size()), percentile(times, 0.5));
        std::fflush(stdout);
    }
}

} // namespace

int main()
{
    for (bool accented : {false, true}) {
        measure("10KB", 10 * 1024, accented, 300);
        measure("100KB", 100 * 1024, accented, 100);
        measure("1MB", 1024 * 1024, accented, 20);
    }

    // With n = 5000, the quote markers nest 5000 levels deep before the single letter.
    pathological(
        "nested_quotes", [](int n) -> QString { return QString(u"> "_qs).repeated(n) + u"x"_qs; }, 5000);
    pathological(
        "nested_lists", [](int n) -> QString { return QString(u"- "_qs).repeated(n) + u"x"_qs; }, 5000);
    pathological(
        "long_line", [](int n) -> QString { return QString(u"word *em* "_qs).repeated(n); }, 50000);
    pathological(
        "links", [](int n) -> QString { return QString(u"[a](b) "_qs).repeated(n); }, 50000);
    pathological(
        "bare_links", [](int n) -> QString { return QString(u"a@b.com www.x.org\n\n"_qs).repeated(n); },
        25000);
    // A single letter between two runs of n asterisks stresses delimiter matching.
    pathological(
        "emphasis_run", [](int n) -> QString { return QString(n, u'*') + u'a' + QString(n, u'*'); }, 2500);
    pathological(
        "table_rows",
        [](int n) -> QString {
            return u"| a | b |\n|---|---|\n"_qs + QString(u"| 1 | 2 |\n"_qs).repeated(n);
        },
        25000);
    pathological(
        "table_columns",
        [](int n) -> QString {
            // A header row, a delimiter row and one body row, each n columns wide.
            return u"|"_qs + QString(u" h |"_qs).repeated(n) + u"\n|"_qs + QString(u"---|"_qs).repeated(n)
                + u"\n|"_qs + QString(u" c |"_qs).repeated(n) + u'\n';
        },
        1000);
    return 0;
}
