#include "InkFormatPool.h"

#include "InkAttribute.h"
#include "MarkdownTaskCheckboxTag.h"

#include <QBrush>

namespace {

// Formats carrying one of a kind (a paper element) are not kept: they would only grow the pool.
// A checkbox's tag counts from its block's start, so the boxes of a task list share theirs. Past this many
// formats the pool starts again; what it handed out stays shared.
constexpr qsizetype poolLimit = 4096;

// A cheap fingerprint: equal formats share it, and the looks a document repeats rarely do.
quint64 fingerprint(const QTextCharFormat &format)
{
    quint64 key = 0xcbf29ce484222325ULL;
    const auto mix = [&key](quint64 value) { key = (key ^ value) * 0x100000001b3ULL; };
    mix(quint64(format.propertyCount()));
    mix(qHash(format.fontPointSize()));
    mix(quint64(format.fontWeight()));
    mix(quint64(format.fontItalic()));
    mix(qHash(format.fontLetterSpacing()));
    mix(format.foreground().color().rgba());
    mix(quint64(format.intProperty(InkAttribute::replacementGlyph)));
    mix(quint64(format.hasProperty(InkAttribute::hiddenGlyph)));
    if (format.hasProperty(InkAttribute::taskCheckbox)) {
        const auto tag = format.property(InkAttribute::taskCheckbox).value<MarkdownTaskCheckboxTag>();
        mix(quint64(tag.toggleOffset) << 32 | quint64(tag.toggleLength) << 1 | (tag.checked ? 1 : 0));
    }
    return key;
}

} // namespace

QTextCharFormat InkFormatPool::shared(const QTextCharFormat &format)
{
    if (format.hasProperty(InkAttribute::paperElement))
        return format;
    QList<QTextCharFormat> &bucket = m_formats[fingerprint(format)];
    for (const QTextCharFormat &known : std::as_const(bucket)) {
        if (known == format)
            return known;
    }
    if (m_count >= poolLimit) {
        m_formats.clear();
        m_count = 0;
        m_formats[fingerprint(format)].append(format);
    } else {
        bucket.append(format);
    }
    ++m_count;
    return format;
}

void InkFormatPool::share(QList<QTextLayout::FormatRange> &ranges)
{
    for (QTextLayout::FormatRange &range : ranges)
        range.format = shared(range.format);
}
