#pragma once

#include "MarkdownPaperMarkup.h"
#include "PaperRescanner.h"
#include "PaperTextBefore.h"

#include <QList>
#include <QString>

#include <optional>

/// The markup of a text in pieces, a step at a time; parsed whole when the pieces cannot tell.
/// The pieces are cut where the parser starts afresh, each parsed after the blocks above that
/// bear on its labels, and checked once all blocks are known.
struct PaperPiecewiseScan {
    struct Piece {
        TextRange region;
        QList<TextRange> placed;
    };
    enum class Phase { measure, start, pieces, check, whole, done };

    PaperPiecewiseScan(QString source, qsizetype pieceSize)
        : text(std::move(source))
        , piece(pieceSize)
    {
    }

    const QString text;
    const qsizetype piece;
    Phase phase = Phase::measure;
    qint64 walk = 0; // the bracket walk of the text
    MarkdownPaperMarkup markup;
    std::optional<PaperTextBefore> same;
    std::optional<PaperRescanner> scanner;
    QList<Piece> scanned;
    qsizetype from = 0; // the next piece starts here
    qsizetype checked = 0; // the next piece to check
    qsizetype tail = 0;
    std::optional<TextRange> holderRange;
    MarkdownReferenceLabels holderOwn;
    qsizetype pieces = 0;

    // One step: the bracket walk, the tables and cuts, one piece, or one piece checked. False
    // on what only a whole parse can tell.
    bool step();
    bool measure();
    bool begin();
    void finishPieces();
    bool check(const Piece &done);
};
