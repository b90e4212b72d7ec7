// Reading arbitrary JSON as a page either fails with a decoding error or gives a page whose runs
// keep every promise; writing it and reading it again gives the same page and the same JSON.
#include "Page.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>

namespace {

bool isLowSurrogate(QChar unit)
{
    return unit.isLowSurrogate();
}

void checkRuns(const Page &page)
{
    const QString &text = page.text();
    std::int64_t cursor = 0;
    for (const TextFormatRun &run : page.formatting()) {
        if (run.location < cursor || run.length <= 0 || run.location >= text.size()
            || run.length > text.size() - run.location)
            std::abort();
        if (run.emphasis.isEmpty() || (run.emphasis.rawValue & ~TextEmphasis::known.rawValue) != 0)
            std::abort();
        const std::int64_t end = run.location + run.length;
        if (isLowSurrogate(text[run.location]) || (end < text.size() && isLowSurrogate(text[end])))
            std::abort();
        cursor = end;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<Page> page;
    try {
        page = pageFromJsonText(input);
    } catch (const PageDecodingError &) {
        return 0;
    }
    checkRuns(*page);
    // The derived texts must cope with whatever text arrived.
    (void)page->title();
    (void)page->exportName();
    (void)page->preview();
    (void)page->wordCount();
    (void)page->characterCount();

    const nlohmann::ordered_json written = toJson(*page);
    Page again = [&] {
        try {
            return pageFromJson(written);
        } catch (const PageDecodingError &) {
            std::abort();
        }
    }();
    if (!(again == *page) || toJson(again) != written)
        std::abort();
    // The text form too, as a file would hold it.
    if (!(pageFromJsonText(QByteArray::fromStdString(written.dump())) == *page))
        std::abort();
    return 0;
}
