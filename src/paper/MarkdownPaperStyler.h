#pragma once

#include "InkBlockStyle.h"
#include "InkTextStyler.h"
#include "MarkdownPaperAssets.h"
#include "MarkdownPaperElement.h"
#include "MarkdownPaperImages.h"
#include "MarkdownPaperMarkup.h"
#include "MarkdownPaperRescan.h"
#include "private/PaperBaseStyles.h"
#include "private/PaperBlockMap.h"
#include "private/PaperCaretForesight.h"
#include "private/PaperCaretReveal.h"
#include "private/PaperEditLog.h"
#include "private/PaperFinalStyles.h"
#include "private/PaperFolds.h"
#include "private/PaperMarkerLooks.h"
#include "private/PaperWholeScan.h"

#include <QList>
#include <QString>
#include <QTextCharFormat>

#include <memory>
#include <optional>

class InkTextView;
class QTextDocument;

/// Live Markdown on the paper. Each refresh scans the editor's source, works out how every
/// character looks (fonts, heading sizes, quote and list indents, links, code), hides or
/// replaces the syntax characters, folds tables and pictures into drawn elements, and hands the
/// result to the layout block by block, writing only blocks whose styling differs. Syntax near
/// the caret or the selection is shown again, dimmed, so that it can be edited. A second mode
/// shows the raw source in the plain paper look.
///
/// The text is never changed: styling lives in the layout, outside the document, so it touches
/// neither undo nor the modified state. A caret move costs no scan; it only restyles the blocks
/// whose syntax it reveals or hides.
///
/// The styler decides when to scan and what to write; the parts of a block's styling are made
/// by `PaperBaseStyles`, `PaperFolds` and `PaperMarkerLooks` over the `PaperBlockMap` and put
/// together by `PaperFinalStyles`, and the caret's part by `PaperCaretReveal` and
/// `PaperCaretForesight`.
class MarkdownPaperStyler : public InkTextStyler {
public:
    /// A table or a picture folded into elements.
    using Fold = PaperFolds::Fold;

    /// Where the time of the last refresh went, in nanoseconds, and how much it wrote.
    struct Timing {
        qint64 scan = 0; // parsing and scanning the source
        qint64 style = 0; // character styles, tables and pictures
        qint64 reveal = 0; // the caret's reveal and fold decisions
        qint64 apply = 0; // building block styles and handing the differing ones to the layout
        int blocksCompared = 0;
        int blocksWritten = 0;
        bool rebuilt = false;
        bool rescanned = false; // only the paragraphs an edit touched were scanned
        bool followed = false; // and only their blocks styled again, the others moved
    };

    static constexpr qreal revealedAlpha = PaperMarkerLooks::revealedAlpha;
    static constexpr qreal quoteAlpha = PaperBaseStyles::quoteAlpha;

    MarkdownPaperStyler();
    ~MarkdownPaperStyler() override;
    MarkdownPaperStyler(const MarkdownPaperStyler &) = delete;
    MarkdownPaperStyler &operator=(const MarkdownPaperStyler &) = delete;

    void refresh(InkTextView &view, bool showingSource, bool reset) override;
    /// Lays out, and pictures, the blocks whose syntax the next caret move up, down, right or
    /// left would reveal or hide, so that the move draws them from pictures.
    bool foresee(InkTextView &view) override;
    /// Styles blocks a refresh left for later, those near the view first.
    bool catchUp(InkTextView &view) override;
    /// Documents of more blocks than this have the blocks far from view and from the caret styled
    /// after the first paint, by catchUp(), rather than in the refresh that scans them.
    void setDeferFrom(int blocks) { m_deferFrom = blocks; }
    static constexpr int defaultDeferFrom = 2000;
    /// Texts longer than this (in a document whose styling is deferred) are first scanned only
    /// around the caret, parsed alone; the whole scan follows in slices from catchUp(), and an
    /// edit or a restyle meanwhile finishes it first.
    void setScanLaterFrom(qsizetype characters) { m_scanLaterFrom = characters; }
    static constexpr qsizetype defaultScanLaterFrom = 4 * MarkdownPaperRescan::defaultPiece;
    /// How long a catchUp() may take, in nanoseconds (a step of the scan or a block at least).
    void setCatchUpSlice(qint64 nanoseconds) { m_catchUpSlice = nanoseconds; }
    /// Whether the whole scan is still to come.
    bool scanning() const { return m_wholeScan.active(); }
    void refresh(InkTextView &view, bool showingSource, bool reset, const MarkdownPaperAssets &assets);

    /// The assets the interface's refresh uses; a change takes effect at the next refresh.
    const MarkdownPaperAssets &assets() const { return m_assets; }
    void setAssets(const MarkdownPaperAssets &assets) { m_pendingAssets = assets; }

    MarkdownPaperImages &imageCache() { return m_imageCache; }
    const QList<Fold> &folds() const { return m_folds.list(); }
    const QList<bool> &expanded() const { return m_expanded; }
    const QList<MarkdownPaperMarkup::Marker> &markers() const { return m_markup.markers; }
    const QList<MarkdownPaperMarkup::TaskCheckbox> &checkboxes() const { return m_markup.checkboxes; }
    /// The markers shown because the caret or the selection is near, as sorted indexes into
    /// `markers()`: few at any time, so a caret move compares little.
    const QList<int> &revealed() const { return m_revealed; }
    const std::optional<QString> &source() const { return m_source; }
    /// The scan of `source()` while the paper is styled; empty in the raw-source look.
    const MarkdownPaperMarkup &markup() const { return m_markup; }
    bool showingSource() const { return m_showingSource; }
    std::optional<int> previousCaret() const { return m_reveal.previousCaret(); }
    const Timing &lastTiming() const { return m_timing; }
    /// Where the styled blocks start and which items touch each.
    const PaperBlockMap &blockMap() const { return m_blocks; }

private:
    /// The edit a rebuild follows: its span in the text now, and how much longer the text became.
    struct Followed {
        int start = 0;
        int end = 0;
        int delta = 0;
    };

    void rebuild(InkTextView &view, const QString &text, std::optional<MarkdownPaperRescan::Result> rescanned,
        std::optional<Followed> edit);
    /// The blocks, in the numbering after the edit being followed, of the revealed markers and
    /// expanded folds now: their looks may differ from what was written.
    QList<int> revealedBlocks() const;
    quint64 recipe(int block) const;
    InkBlockStyle finalStyle(int block) const;
    /// Goes on with the whole scan and the base styles of every block from it for about
    /// `budgetNs`, for the text as it was before any edits pending; once both are done takes them
    /// in place of the stretch's, and the blocks whose styling they change become owed. False
    /// while there is more.
    bool scanOn(InkTextView &view, qint64 budgetNs);
    void applyBlocks(InkTextView &view, const QList<int> &blocks);
    void applyAll(InkTextView &view, bool plain, int oldBlockCount);
    /// After a followed edit: the edited blocks, `more` and those whose digest changed among them.
    void applyFollowed(InkTextView &view, QList<int> more);

    MarkdownPaperAssets m_assets;
    std::optional<MarkdownPaperAssets> m_pendingAssets;
    MarkdownPaperImages m_imageCache;
    bool m_showingSource = false;
    std::optional<QString> m_source;
    MarkdownPaperMarkup m_markup; // the scan of m_source, while styled
    PaperFolds m_folds;
    bool m_forgetFolds = false;

    // The styled text, kept per block: where each block starts, its styling before markers,
    // folds and checkboxes, and which of those touch it.
    bool m_styled = false;
    PaperBlockMap m_blocks;
    PaperBaseStyles m_baseStyles;
    QTextCharFormat m_baseFormat;

    PaperCaretReveal m_reveal {m_markup, m_folds, m_blocks};
    QList<int> m_revealed;
    QList<bool> m_expanded;
    PaperCaretForesight m_foresight;
    PaperFinalStyles m_finalStyles {
        m_source, m_baseFormat, m_markup, m_baseStyles, m_blocks, m_folds, m_revealed, m_expanded};

    // A digest of everything a block's styling is made from, as last handed to the layout, so
    // that after an edit only blocks whose digest changed, or that the edit touched, are built
    // and compared.
    QList<quint64> m_appliedDigests;
    int m_deferFrom = defaultDeferFrom;
    qsizetype m_scanLaterFrom = defaultScanLaterFrom;
    qint64 m_catchUpSlice;
    PaperWholeScan m_wholeScan; // the whole scan still to come, and its base styles
    TextRange m_stretch; // what was scanned around the caret meanwhile
    int m_owedNext = 0; // catchUp() looks for blocks still owed their styling from here
    int m_dirtyFirst = 0; // the blocks the last edits touched
    int m_dirtyLast = -1;
    int m_dirtyShift = 0; // how many more blocks there are than before them
    bool m_followed = false; // everything outside the dirty blocks was kept, moved
    QList<int> m_alsoScanned; // blocks styled again because a definition they use changed
    PaperEditLog m_edits; // since the last refresh, so that a caret move need not read the whole text
    Timing m_timing;
};
