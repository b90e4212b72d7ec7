// Speed of the document records: decoding and writing large Markdown files, and the page's
// derived values and coded form on a large text. Prints key=value lines (best of five runs).
#include "MarkdownFile.h"
#include "Page.h"

#include <QElapsedTimer>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <limits>

namespace {

// The best of five runs, in milliseconds taken from nanoseconds.
double bestMilliseconds(const std::function<void()> &work)
{
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void report(const char *key, double milliseconds, qsizetype bytes = 0)
{
    std::printf("%s_ms=%.2f\n", key, milliseconds);
    // Throughput is printed only when a byte count is given. Here MB means 2^20 bytes.
    if (bytes > 0)
        std::printf("%s_mb_per_s=%.0f\n", key, bytes / 1048576.0 / (milliseconds / 1000.0));
}

// Whole units are appended until the text reaches at least `units` UTF-16 units, so it can
// overshoot by less than one unit. The reservation avoids any reallocation.
QString repeatedTo(const QString &unit, qsizetype units)
{
    QString text;
    text.reserve(units + unit.size());
    while (text.size() < units)
        text += unit;
    return text;
}

} // namespace

int main()
{
    // Each unit holds a CRLF, a two-byte, a three-byte and a four-byte UTF-8 character, repeated
    // to about 25 M UTF-16 units.
    const QString markdown
        = repeatedTo(QString::fromUtf16(
                         u"## Heading \u00E9\r\nA line of *Markdown* with \u20AC and \U0001F600 in it.\n\n"),
            25 * 1024 * 1024);
    const QString ascii
        = repeatedTo(QStringLiteral("Plain ASCII Markdown, the common case. "), 50 * 1024 * 1024);

    MarkdownFile file;
    file.source = markdown;
    // The decode input is the bytes MarkdownFile itself writes.
    const QByteArray utf8 = file.data();
    QByteArray asciiBytes = ascii.toUtf8();
    std::printf("utf8_bytes=%lld\n", static_cast<long long>(utf8.size()));

    // The volatile store keeps each timed result in use, so the work is not dropped.
    volatile qsizetype sink = 0;
    report("decode_utf8_mixed", bestMilliseconds([&] { sink = MarkdownFile::decode(utf8).source.size(); }),
        utf8.size());
    report("decode_utf8_ascii",
        bestMilliseconds([&] { sink = MarkdownFile::decode(asciiBytes).source.size(); }), asciiBytes.size());
    // 0xFF never occurs in valid UTF-8, so the buffer is invalid only at its last byte. The catch
    // counts the rejection.
    asciiBytes[asciiBytes.size() - 1] = char(0xFF);
    report("reject_utf8_ascii_bad_last_byte", bestMilliseconds([&] {
        try {
            MarkdownFile::decode(asciiBytes);
        } catch (const MarkdownFileError &) {
            sink = 1;
        }
    }),
        asciiBytes.size());
    report("encode_utf8_mixed", bestMilliseconds([&] { sink = file.data().size(); }), utf8.size());

    MarkdownFile wide = file;
    wide.encoding = TextEncoding::utf16LittleEndian;
    // The byte order mark is chosen to match the new encoding.
    wide.byteOrderMark = byteOrderMarkFor(wide.encoding);
    const QByteArray utf16 = wide.data();
    report("decode_utf16le", bestMilliseconds([&] { sink = MarkdownFile::decode(utf16).source.size(); }),
        utf16.size());
    report("encode_utf16le", bestMilliseconds([&] { sink = wide.data().size(); }), utf16.size());

    // A 1 MB page: the derived values lists and the pill would ask for.
    const QString oneMegabyte = markdown.left(1024 * 1024);
    // Text with no sentence-ending punctuation anywhere.
    const QString noSentences = repeatedTo(QStringLiteral("words without any ending "), 1024 * 1024);
    Page page(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), std::nullopt, oneMegabyte);
    QList<TextFormatRun> runs;
    // A four-character bold run every ten positions, about 105,000 runs over 1 M units.
    for (qsizetype at = 0; at + 4 < oneMegabyte.size(); at += 10)
        runs.append(TextFormatRun(at, 4, TextEmphasis::bold));
    std::printf("page_runs=%lld\n", static_cast<long long>(runs.size()));

    // The runs are validated on their own, before they are set on the page.
    report("page_validate_runs", bestMilliseconds([&] { sink = Page::validated(runs, oneMegabyte).size(); }));
    page.setFormatting(runs);
    report("page_word_count_1mb", bestMilliseconds([&] { sink = page.wordCount(); }));
    report("page_character_count_1mb", bestMilliseconds([&] { sink = page.characterCount(); }));
    report("page_preview_1mb", bestMilliseconds([&] { sink = page.preview().size(); }));
    const Page flat(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), std::nullopt, noSentences);
    report("page_preview_1mb_no_sentence_end", bestMilliseconds([&] { sink = flat.preview().size(); }));
    report("page_title_1mb", bestMilliseconds([&] { sink = page.exportName().size(); }));

    std::string json;
    // Encoding is timed through `dump`. The string from the last run becomes the decode input.
    report("page_encode_json_1mb", bestMilliseconds([&] { json = toJson(page).dump(); }));
    const QByteArray jsonBytes = QByteArray::fromStdString(json);
    report("page_decode_json_1mb",
        bestMilliseconds([&] { sink = pageFromJsonText(jsonBytes).formatting().size(); }), jsonBytes.size());
    return 0;
}
