#pragma once

#include <QByteArray>
#include <QList>

/// Cuts a long page into several complete pages, each with the page's own head and style and a
/// run of its top-level blocks, so that a very long document can be laid out for PDF a part at a
/// time: the engine needs time and memory well beyond proportion for one huge page, and its
/// renderer gives up on the longest. Blocks are never split; a block larger than a part makes a
/// part of its own.
class PageChunks {
public:
    /// `page` as parts of about `partBytes` bytes each; `page` itself when it is not longer than
    /// that or is not one of our pages.
    static QList<QByteArray> split(const QByteArray &page, qsizetype partBytes);

    /// Offsets in `body` just after each top-level block (and the line feed that follows it).
    static QList<qsizetype> blockEnds(const QByteArray &body);
};
