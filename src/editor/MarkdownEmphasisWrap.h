#pragma once

#include "TextEmphasis.h"

#include <QString>
#include <QStringView>

#include <optional>

class QTextEdit;

/// Wrapping a selection of Markdown source in emphasis markers, the way the emphasis commands do
/// in Markdown mode (in the paper and in a table cell alike).
namespace MarkdownEmphasisWrap {

struct Markers {
    QString opening; // marker plus any inner space
    QString closing;

    friend bool operator==(const Markers &, const Markers &) = default;
};

/// The markers around `selected` for one emphasis: "**" bold, "*" italic, "~~" strikethrough,
/// and for code a run of backticks one longer than the longest inside, padded with a space on
/// each side when the text begins or ends with a backtick, or with a space without being all
/// spaces. None for any other emphasis.
std::optional<Markers> markers(QStringView selected, TextEmphasis emphasis);

/// Wraps the selection of `editor` as one undo step and selects the text inside the markers; an
/// empty selection gets an empty pair with the caret between. Does nothing while an input method
/// composes or for an emphasis without markers. Answers whether it wrapped.
bool wrapSelection(QTextEdit &editor, TextEmphasis emphasis);

} // namespace MarkdownEmphasisWrap
