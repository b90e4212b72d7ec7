#pragma once

#include "MarkdownPaperMarkup.h"

#include <algorithm>

/// Moving and splicing the items of a paper markup, each list kept in the order of the items'
/// starts, so that a rescan replaces a stretch of them in place.
namespace PaperMarkupItems {

inline TextRange shifted(TextRange range, qsizetype by)
{
    return {range.location + by, range.length};
}

inline void shift(MarkdownPaperMarkup::StyledRange &item, qsizetype by)
{
    item.range = shifted(item.range, by);
}
inline void shift(MarkdownPaperMarkup::Marker &item, qsizetype by)
{
    item.range = shifted(item.range, by);
    if (item.inlineRange)
        item.inlineRange = shifted(*item.inlineRange, by);
}
inline void shift(MarkdownPaperMarkup::TaskCheckbox &item, qsizetype by)
{
    item.range = shifted(item.range, by);
    item.toggleRange = shifted(item.toggleRange, by);
}
inline void shift(MarkdownPaperMarkup::Image &item, qsizetype by)
{
    item.range = shifted(item.range, by);
}
inline void shift(MarkdownPaperMarkup::Table &item, qsizetype by)
{
    item.range = shifted(item.range, by);
    item.separator = shifted(item.separator, by);
    item.separatorSource.range = shifted(item.separatorSource.range, by);
    for (MarkdownPaperMarkup::Table::Row &row : item.rows) {
        row.range = shifted(row.range, by);
        row.source.range = shifted(row.source.range, by);
    }
}
inline void shift(MarkdownPaperMarkup::Block &item, qsizetype by)
{
    item.start += by;
    item.labelsFrom += by;
}

// Where an item begins, all of its ranges together.
inline qsizetype startOf(const MarkdownPaperMarkup::StyledRange &item)
{
    return item.range.location;
}
inline qsizetype startOf(const MarkdownPaperMarkup::Marker &item)
{
    return item.inlineRange ? std::min(item.range.location, item.inlineRange->location) : item.range.location;
}
inline qsizetype startOf(const MarkdownPaperMarkup::TaskCheckbox &item)
{
    return item.range.location;
}
inline qsizetype startOf(const MarkdownPaperMarkup::Image &item)
{
    return item.range.location;
}
inline qsizetype startOf(const MarkdownPaperMarkup::Table &item)
{
    return item.range.location;
}
inline qsizetype startOf(const MarkdownPaperMarkup::Block &item)
{
    return item.start;
}

// The items of a block lie inside it and come after those of the blocks above, so the items
// from a block start on are found by bisection.
template<typename Item> qsizetype firstFrom(const QList<Item> &items, qsizetype position)
{
    return std::partition_point(items.cbegin(), items.cend(), [position](const Item &item) {
        return startOf(item) < position;
    }) - items.cbegin();
}

// Replaces the items that start in [from, to) of the old text by those of `fresh` that start in
// [freshFrom, freshTo), moved by `freshShift`, and moves the items after by `delta`; in place, so
// that a long document's items are moved once at most, not copied.
template<typename Item>
void splice(QList<Item> &items, const QList<Item> &fresh, qsizetype freshFrom, qsizetype freshTo,
    qsizetype freshShift, qsizetype from, qsizetype to, qsizetype delta)
{
    const qsizetype size = items.size();
    const qsizetype insideStart = firstFrom(items, from);
    const qsizetype firstAfter = firstFrom(items, to);
    const qsizetype freshStart = firstFrom(fresh, freshFrom);
    const qsizetype freshCount = firstFrom(fresh, freshTo) - freshStart;
    const qsizetype grow = freshCount - (firstAfter - insideStart);
    if (delta != 0) {
        // Through the data once: QList's operator[] would check for sharing at every item.
        Item *data = items.data();
        for (qsizetype i = firstAfter; i < size; ++i)
            shift(data[i], delta);
    }
    // QList moves what follows as a block where the items allow it, rather than one by one.
    if (grow > 0)
        items.insert(firstAfter, grow, Item {});
    else if (grow < 0)
        items.remove(firstAfter + grow, -grow);
    for (qsizetype i = 0; i < freshCount; ++i) {
        Item item = fresh[freshStart + i];
        shift(item, freshShift);
        items[insideStart + i] = std::move(item);
    }
}

} // namespace PaperMarkupItems
