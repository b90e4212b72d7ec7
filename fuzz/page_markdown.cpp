// Page ⇄ Markdown. The bytes are read twice: as UTF-16 Markdown (lone surrogates included) to
// import, which must never crash and must give runs that keep every promise of a page; and as a
// recipe for a letter of plain words and emphasised words, which exported and imported again must
// come back with the same text and runs.
#include "Page.h"

#include <QString>
#include <QUuid>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkRuns(const Page &page)
{
    const QString &text = page.text();
    std::int64_t cursor = 0;
    for (const TextFormatRun &run : page.formatting()) {
        require(run.location >= cursor && run.length > 0 && run.location + run.length <= text.size());
        require(!run.emphasis.isEmpty() && (run.emphasis.rawValue & ~TextEmphasis::known.rawValue) == 0);
        const std::int64_t end = run.location + run.length;
        require(!text[run.location].isLowSurrogate() && (end == text.size() || !text[end].isLowSurrogate()));
        cursor = end;
    }
}

void checkImport(const std::uint8_t *data, std::size_t size)
{
    const QString markdown
        = QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2));
    const Page page = Page::fromMarkdown(markdown);
    checkRuns(page);
    // Import only ever removes delimiters.
    require(page.text().size() <= markdown.size());
    // Without a delimiter character there is nothing to take out.
    const bool plain = std::none_of(markdown.begin(), markdown.end(),
        [](QChar c) { return c == u'*' || c == u'_' || c == u'~' || c == u'`' || c == u'<'; });
    if (plain)
        require(page.text() == markdown && page.formatting().isEmpty());
    // Export must cope with whatever import made.
    const Page again = Page::fromMarkdown(page.markdownText());
    checkRuns(again);
}

// Plain text never holds Markdown characters (the export leaves it unescaped) nor digits (a
// line starting "1. " would be a list marker, over which runs are dropped).
const char plainAlphabet[] = "abcxyz ,.;:!?()\n";
// Inside a run everything the export escapes, and letters and an inner space.
const char runAlphabet[] = "abc xyz*[\\]_`|~<>&.";

struct Recipe {
    QString text;
    QList<TextFormatRun> runs;
};

Recipe recipe(const std::uint8_t *data, std::size_t size)
{
    Recipe made;
    std::size_t i = 0;
    bool lastWasRun = false;
    while (i < size) {
        const std::uint8_t byte = data[i++];
        // Every line starts with a plain letter, so that no line is a fence, indented code or a
        // block prefix, over which runs are dropped by design.
        const bool lineStart = made.text.isEmpty() || made.text.back() == u'\n';
        if (byte < 0xa0 || lastWasRun || lineStart || i >= size) {
            QChar c = QLatin1Char(plainAlphabet[byte % (sizeof plainAlphabet - 1)]);
            if (lineStart && !c.isLetter())
                c = u'a';
            made.text.append(c);
            lastWasRun = false;
            continue;
        }
        TextEmphasis emphasis(byte & 31);
        if (emphasis.isEmpty())
            emphasis = TextEmphasis::italic;
        const std::size_t length = 1 + data[i++] % 6;
        QString content;
        for (std::size_t k = 0; k < length && i < size; ++k)
            content.append(QLatin1Char(runAlphabet[data[i++] % (sizeof runAlphabet - 1)]));
        if (content.isEmpty())
            content = QStringLiteral("w");
        // Markers wrap the core only, so a run has no white space at its ends.
        if (content.front() == u' ')
            content.front() = u'w';
        if (content.back() == u' ')
            content.back() = u'w';
        made.runs.append({made.text.size(), content.size(), emphasis});
        made.text.append(content);
        // Two runs side by side would read back as one where they share an emphasis.
        lastWasRun = true;
    }
    return made;
}

void checkRoundTrip(const std::uint8_t *data, std::size_t size)
{
    const Recipe made = recipe(data, size);
    const Page page(QUuid(), QDateTime(), std::nullopt, made.text, made.runs);
    require(page.formatting() == made.runs);
    const Page back = Page::fromMarkdown(page.markdownText());
    require(back.text() == page.text());
    require(back.formatting() == page.formatting());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 8192)
        return 0;
    checkImport(data, size);
    checkRoundTrip(data, size);
    return 0;
}
