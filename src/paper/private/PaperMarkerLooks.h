#pragma once

#include "MarkdownPaperMarkup.h"

#include <QTextCharFormat>

#include <utility>
#include <vector>

/// How syntax markers look on the paper: dimmed while the caret reveals them, otherwise hidden
/// or drawn as their replacement (a bullet, a quote bar, a ballot box) in a face that has it.
/// Markers of one look share one format, made once from the paper's format: the layout then
/// compares their formats by identity.
class PaperMarkerLooks {
public:
    static constexpr qreal revealedAlpha = 0.52;

    /// The format of `marker` on a paper of format `base`.
    QTextCharFormat look(
        const QTextCharFormat &base, const MarkdownPaperMarkup::Marker &marker, bool revealed);

private:
    QTextCharFormat m_base; // the format the looks were made from
    std::vector<std::pair<int, QTextCharFormat>> m_looks; // by what the marker shows
};
