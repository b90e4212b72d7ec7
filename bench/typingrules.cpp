// Per-keystroke cost of the Markdown typing rules at the end of a 1 MB document: the editor asks
// MarkdownShortcut::match after every typed delimiter and MarkdownFence::isLiteral for every
// shortcut candidate, so both must stay far below a frame.
#include "MarkdownFence.h"
#include "MarkdownShortcut.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// A long document in the shape of real notes: headings, paragraphs with emphasis, links and code
// spans, lists, block quotes, tables and fenced code blocks.
QString generateDocument(qsizetype targetBytes)
{
    const QString sections[] {
        QStringLiteral("## Section heading %1\n\n"),
        QStringLiteral(
            "A paragraph with *emphasis*, **strong words**, `inline code` and a "
            "[link](https://example.com/page_%1) that runs on for a while so that the line is "
            "about as long as lines in prose tend to be, with snake_case_names and 2 * 3 maths.\n\n"),
        QStringLiteral("- first item with ~~struck~~ text\n- second item %1\n  - nested *item*\n\n"),
        QStringLiteral("> A quoted line %1 with __bold__ and _italic_ words.\n> Another quoted line.\n\n"),
        QStringLiteral(
            "| Column | Value | Note |\n|---|:---:|---:|\n| a | %1 | *x* |\n| b\\|c | `d|e` | **y** |\n\n"),
        QStringLiteral("```swift\nlet value = %1 * 2 // not *emphasis*\nprint(\"~~~\")\n```\n\n"),
        QStringLiteral("~~~\nplain fenced text %1\n~~~\n\n"),
        QStringLiteral("1. ordered item %1\n2. another with <em>html</em>\n\n"),
    };
    QString text;
    text.reserve(targetBytes + 1024);
    int n = 0;
    while (text.size() < targetBytes) {
        for (const QString &section : sections)
            text += section.arg(n);
        ++n;
    }
    return text;
}

struct Percentiles {
    double p50;
    double p99;
};

template<typename Call> Percentiles measure(int calls, Call &&call)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> micros;
    micros.reserve(calls);
    for (int i = 0; i < calls; ++i) {
        const auto start = Clock::now();
        call();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[std::min(micros.size() - 1, micros.size() * 99 / 100)]};
}

} // namespace

int main()
{
    QString text = generateDocument(1024 * 1024);
    text += QStringLiteral("The last line, typed just now, ends in **bold**");
    const qsizetype end = text.size();

    volatile qsizetype sink = 0;
    const int calls = 2000;
    // Warm the caches once, as the editor's repeated keystrokes do.
    for (int i = 0; i < 20; ++i) {
        sink = sink + (MarkdownShortcut::match(text, end) ? 1 : 0)
            + (MarkdownFence::isLiteral(text, end) ? 1 : 0);
    }

    const Percentiles match = measure(calls, [&] {
        const auto found = MarkdownShortcut::match(text, end);
        sink = sink + (found ? found->range.length : 0);
    });
    const Percentiles literal
        = measure(calls, [&] { sink = sink + (MarkdownFence::isLiteral(text, end) ? 1 : 0); });

    if (!MarkdownShortcut::match(text, end) || MarkdownFence::isLiteral(text, end)) {
        std::fprintf(stderr, "typingrules: unexpected answers at the end of the document\n");
        return 1;
    }
    std::printf("typingrules doc=1MB chars=%lld shortcut_match_us_p50=%.2f shortcut_match_us_p99=%.2f "
                "fence_isliteral_us_p50=%.2f fence_isliteral_us_p99=%.2f\n",
        static_cast<long long>(text.size()), match.p50, match.p99, literal.p50, literal.p99);
    return 0;
}
