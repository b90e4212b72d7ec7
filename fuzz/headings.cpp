// The outline of arbitrary text: every heading has a level of 1 to 6, a non-empty title, a
// range that is a whole line of the text, a slug used by no other heading and an id made of the
// two; and the slugs are exactly the anchors of the rendered page, in order. The line index
// agrees with the UTF-8 of each line. The first byte picks UTF-8 or raw UTF-16 input.
#include "MarkdownHTML.h"
#include "MarkdownOutline.h"
#include "MarkdownSourceLines.h"

#include <QSet>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

QString textOf(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return {};
    if (data[0] & 1) {
        QString text;
        for (std::size_t i = 1; i + 1 < size; i += 2)
            text.append(QChar(char16_t(data[i] | data[i + 1] << 8)));
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
}

QStringList pageAnchors(const QString &text)
{
    const QString page = MarkdownHTML::render(text, {}, MarkdownHTML::ColorTheme::light);
    QStringList anchors;
    for (qsizetype at = page.indexOf(QLatin1String(" id=\"")); at >= 0;
         at = page.indexOf(QLatin1String(" id=\""), at + 1)) {
        if (at < 3 || page[at - 3] != QLatin1Char('<') || page[at - 2] != QLatin1Char('h'))
            continue;
        const qsizetype end = page.indexOf(QLatin1Char('"'), at + 5);
        anchors.append(page.mid(at + 5, end - at - 5));
    }
    return anchors;
}

void checkLines(const QString &text)
{
    const MarkdownSourceLines lines(text);
    for (int number = 1; number <= lines.lineCount(); ++number) {
        const SourceRange range = *lines.line(number);
        // The end of every line converts to the line's end, its start to its start.
        const QString content = text.mid(range.location, range.length);
        const qsizetype bytes = content.toUtf8().size() + 2 * content.count(QChar(0));
        if (lines.offset(number, 0) != range.location || lines.offset(number, int(bytes)) != range.end())
            std::abort();
        if (lines.offset(number, int(bytes) + 1))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = textOf(data, size);
    const QList<MarkdownHeading> headings = MarkdownOutline::headings(text);
    const MarkdownSourceLines lines(text);

    QSet<QString> slugs;
    QStringList ordered;
    for (const MarkdownHeading &heading : headings) {
        if (heading.level < 1 || heading.level > 6 || heading.title.isEmpty() || heading.slug.isEmpty())
            std::abort();
        if (heading.id != heading.slug + QLatin1Char('-') + QString::number(heading.range.location))
            std::abort();
        if (slugs.contains(heading.slug))
            std::abort();
        slugs.insert(heading.slug);
        ordered.append(heading.slug);
        const bool isLine = std::any_of(lines.lines().begin(), lines.lines().end(),
            [&](const SourceRange &line) { return line == heading.range; });
        if (!isLine && heading.range != SourceRange {})
            std::abort();
    }
    if (ordered != pageAnchors(text))
        std::abort();
    checkLines(text);
    return 0;
}
