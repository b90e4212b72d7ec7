// Hostile Markdown: each input is rendered, outlined and counted at a base size and at four
// times that size. Time that grows about fourfold is linear; the `growth` figure shows it.
// Prints `pathological case=… bytes=… ms=… bytes_4x=… ms_4x=… growth=…`, timed in thread CPU
// time (best of three) so that other work on the machine does not distort it.
#include "MarkdownHTML.h"
#include "MarkdownOutline.h"
#include "MarkdownStats.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>

namespace {

double cpuMilliseconds()
{
    // Thread CPU time counts only this thread's work, so sleeping and other processes on the
    // machine do not enter the figure.
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QString repeated(const QString &unit, int count)
{
    return unit.repeated(count);
}

// One hostile input shape. `make(n)` builds it from n repetitions, and `baseCount` is chosen per
// case to give a measurable base size.
struct Case {
    const char *name;
    int baseCount;
    std::function<QString(int)> make;
};

double bestTime(const QString &text)
{
    double best = std::numeric_limits<double>::max();
    // The minimum of three runs is kept, which removes most one-off stalls.
    for (int run = 0; run < 3; ++run) {
        const double start = cpuMilliseconds();
        // Rendering, outlining and counting are timed together as one figure per input.
        const QString page = MarkdownHTML::render(text, {}, MarkdownHTML::ColorTheme::light);
        const QList<MarkdownHeading> headings = MarkdownOutline::headings(text);
        const MarkdownStats stats = MarkdownStats::compute(text);
        best = std::min(best, cpuMilliseconds() - start);
        // Reading each result keeps the work in use. A line is printed only for an empty page or a
        // negative count.
        if (page.isEmpty() || stats.characters < 0 || headings.size() < 0)
            std::printf("unexpected\n");
    }
    return best;
}

QString tableOf(int columns, int rows, bool fullRows)
{
    // The header and delimiter rows have `columns` cells. For two columns: "|h|h|\n|-|-|\n".
    QString text = repeated(QStringLiteral("|h"), columns) + QStringLiteral("|\n")
        + repeated(QStringLiteral("|-"), columns) + QStringLiteral("|\n");
    // Full rows repeat all columns. Otherwise each row has one cell, far shorter than the
    // 2000-column header.
    const QString row
        = fullRows ? repeated(QStringLiteral("|c"), columns) + QStringLiteral("|\n") : QStringLiteral("|x\n");
    return text + repeated(row, rows);
}

} // namespace

int main()
{
    const Case cases[] = {
        {"nested_quotes", 10000,
            [](int n) -> QString { return repeated(QStringLiteral("> "), n) + QStringLiteral("deep\n"); }},
        {"nested_lists", 10000,
            [](int n) -> QString { return repeated(QStringLiteral("- "), n) + QStringLiteral("deep\n"); }},
        {"nested_brackets", 10000,
            [](int n) -> QString {
                return repeated(QStringLiteral("["), n) + repeated(QStringLiteral("]"), n);
            }},
        {"single_line", 25000,
            [](int n) -> QString {
                return repeated(QStringLiteral("word *em* _x_ `c` [l](u) "), n);
            }}, // 1 MB at 4x
        {"links", 25000,
            [](int n) -> QString { return repeated(QStringLiteral("[link](https://example.com/p) "), n); }},
        {"reference_links", 25000,
            [](int n) -> QString {
                // n uses of one reference whose URL grows with n/10 characters, so both the count
                // and the URL length scale with n.
                return repeated(QStringLiteral("[a] "), n) + QStringLiteral("\n\n[a]: https://example.com/")
                    + QString(n / 10, QLatin1Char('x')) + QStringLiteral("\n");
            }},
        {"table_2000_columns", 25, [](int n) -> QString { return tableOf(2000, n, true); }},
        {"table_short_rows", 2500, [](int n) -> QString { return tableOf(2000, n, false); }},
        {"nul_bytes", 50000,
            [](int n) -> QString {
                // Embedded NUL characters between ordinary inline markup.
                return repeated(QStringLiteral("a") + QChar(0) + QStringLiteral(" *b* "), n);
            }},
        {"lone_surrogates", 50000,
            [](int n) -> QString {
                // Unpaired high and low surrogates surround heading text on every line.
                return repeated(
                    QChar(0xD800) + QStringLiteral("# h") + QChar(0xDC00) + QStringLiteral("\n"), n);
            }},
        {"emphasis_openers", 50000, [](int n) -> QString { return repeated(QStringLiteral("*a _b "), n); }},
        {"underscores", 100000, [](int n) -> QString { return repeated(QStringLiteral("_a"), n); }},
        {"html_openers", 50000, [](int n) -> QString { return repeated(QStringLiteral("<a "), n); }},
        {"backtick_runs", 20000,
            [](int n) -> QString {
                QString text;
                for (int i = 0; i < n; ++i)
                    text += QString(i % 40 + 1, QLatin1Char('`')) + QStringLiteral("a");
                return text;
            }},
        {"headings", 25000, [](int n) -> QString { return repeated(QStringLiteral("# Same title\n"), n); }},
    };
    for (const Case &test : cases) {
        const QString base = test.make(test.baseCount);
        // The large input has four times the repetitions. Linear work gives a growth of about 4.0.
        const QString large = test.make(test.baseCount * 4);
        const double baseMs = bestTime(base);
        const double largeMs = bestTime(large);
        std::printf("pathological case=%s bytes=%lld ms=%.1f bytes_4x=%lld ms_4x=%.1f growth=%.1f\n",
            test.name, static_cast<long long>(base.toUtf8().size()), baseMs,
            static_cast<long long>(large.toUtf8().size()), largeMs, largeMs / std::max(baseMs, 0.01));
        std::fflush(stdout);
    }
    return 0;
}
