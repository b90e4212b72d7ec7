#pragma once

#include "MarkdownPaperMarkup.h"

#include <QString>

#include <memory>
#include <optional>

struct PaperPiecewiseScan;

/// Brings a document's paper markup up to date after an edit by scanning again only the
/// top-level blocks the edit can change. The scan starts at the block before the edit's line
/// (a line may join the block above it: a paragraph's continuation, a setext underline, a table's
/// delimiter row) and runs on block by block until it reaches a block start that the old scan
/// had too, past the edit: from there the text is the same and the parser starts afresh, so
/// everything after is the old markup, moved. An opened fence thus reaches as far as it really
/// changes things and no farther.
///
/// Link reference and footnote definitions reach across the document; the blocks list the labels
/// they define and use, so that a region is scanned with the blocks that define what it uses (or
/// use what it defines), and an edit that may change a definition also scans the blocks that use
/// its label. The incremental markup is exactly what a full scan would give, or nothing when only
/// a full scan can tell.
class MarkdownPaperRescan {
public:
    struct Result {
        MarkdownPaperMarkup markup;
        /// The lines scanned again, in the new text: whole lines, from a line's start to the end
        /// of a line (its line feed excluded). Nothing outside changed but its position.
        TextRange region;
        /// Blocks elsewhere scanned again because a definition they use changed, likewise.
        QList<TextRange> alsoScanned;
    };

    /// `previous` is the markup of `before` (taken, to be brought up to date in place); `after` is
    /// the text now. All edits since lie in [`editStart`, `editEnd`) of `after`; the text outside
    /// is the same in both. None when only a full scan can tell.
    static std::optional<Result> after(MarkdownPaperMarkup previous, const QString &before,
        const QString &after, qsizetype editStart, qsizetype editEnd);

    /// The markup of `text`, the same as a full scan gives, parsed in pieces of about `piece`
    /// characters cut where the parser starts afresh, so that the parser's tree of a long
    /// document never exists whole. Each piece is parsed after the blocks above that bear on its
    /// labels; a piece that needs definitions from below is parsed again once all blocks are
    /// known. Parsed whole when only that can tell (the bracket guard's budget, costly tables,
    /// labels beyond ASCII with definitions). `pieces`, when given, receives how many pieces
    /// were parsed (0 when parsed whole).
    static MarkdownPaperMarkup whole(
        const QString &text, qsizetype piece = defaultPiece, qsizetype *pieces = nullptr);
    static constexpr qsizetype defaultPiece = 512 * 1024;

    /// How the stretch of `text` within about `reach` of `at` most likely looks, before the whole
    /// text is scanned: that stretch, cut after blank lines, parsed alone with the definitions
    /// closing the text, placed where it stands after a block at 0. `scanned` receives the stretch.
    /// None when the cuts leave no stretch shorter than eight times `reach`.
    static std::optional<MarkdownPaperMarkup> around(
        const QString &text, qsizetype at, qsizetype reach, TextRange *scanned);

    /// whole(), a step at a time, so that a long document is scanned between events. Keeps its
    /// own copy of the text, which may change meanwhile.
    class Whole {
    public:
        explicit Whole(QString text, qsizetype piece = defaultPiece);
        ~Whole();
        Whole(const Whole &) = delete;
        Whole &operator=(const Whole &) = delete;
        /// Scans on for about `budgetNs` (a piece at least); false once the markup is ready.
        bool advance(qint64 budgetNs);
        /// The markup, scanned to the end first.
        MarkdownPaperMarkup take(qsizetype *pieces = nullptr);
        const QString &text() const;

    private:
        std::unique_ptr<PaperPiecewiseScan> d;
    };

    /// The same, the text before told only by what [`editStart`, `editEnd`) of `after` replaced,
    /// so that a long document's text is not copied for every key.
    static std::optional<Result> afterReplacing(MarkdownPaperMarkup previous, const QString &after,
        qsizetype editStart, qsizetype editEnd, QStringView replaced);
};
