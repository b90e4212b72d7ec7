#pragma once

#include "InkTextStyler.h"
#include "MarkdownBlockPrefix.h"
#include "MarkdownFence.h"

#include <QTextBlock>

#include <optional>

/// Letter mode's Markdown blocks: a paragraph that starts with a heading, quote or list marker
/// is drawn as one while the writer types, and fenced code stays unstyled, without a character
/// of the text changing. A heading's marker is hidden and the paragraph drawn bold and larger
/// with space around it; a quote is indented by one font size; a list item hangs its wrapped
/// lines under the text after the marker.
///
/// The look goes to the ink layout as each block's `InkBlockStyle`, so it never touches undo, the
/// modified state or the letter's emphasis runs. The fence open on entering each block is kept in
/// the block's user state, so a refresh can start in the middle of the text and stop at the
/// first block after the edit whose stored fence agrees with the computed one.
class LetterBlockStyler : public InkTextStyler {
public:
    void refresh(InkTextView &view, bool showingSource, bool reset) override;
    void refreshBlocks(InkTextView &view, int location, int length) override;

    /// The user state that records `fence` open on entering a block; -1 for none.
    static int fenceState(const std::optional<MarkdownFence> &fence);
    static std::optional<MarkdownFence> fenceFromState(int state);

private:
    static std::optional<MarkdownFence> fenceEntering(const QTextBlock &block);
    static std::optional<MarkdownBlockPrefix> prefixOf(const QString &text);
    static void style(
        InkTextView &view, const QTextBlock &block, const std::optional<MarkdownBlockPrefix> &prefix);
};
