#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

/// Joins PDF files into one with all their pages in order, for a long document laid out a part
/// at a time. It reads the plain structure that PDF writers such as the web engine's and Qt's
/// produce (a cross-reference table, a page tree, named destinations in the catalogue), keeps
/// every object of every file with new numbers, and builds one page tree and one set of named
/// destinations over them, so links to a footnote in another part still arrive.
class PdfMerger {
public:
    /// The merged file; nothing when one of the files cannot be read that way.
    static std::optional<QByteArray> merge(const QList<QByteArray> &documents);
};
