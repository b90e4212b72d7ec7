#pragma once

#include <optional>

class QTextCursor;

/// The caret moves a writer makes most between keys (down, up, right, left), taken one at a time
/// from where the caret stands, so that while typing pauses the styler can have the layout
/// picture the blocks each move would restyle before it is made. A caret that moved starts the
/// round again.
class PaperCaretForesight {
public:
    /// Starts anew at the next call: the styling they were foreseen from has changed.
    void forget() { m_from.reset(); }
    /// Takes the next move not yet foreseen from the cursor's place; false when all are taken.
    /// `moved` is where the move leads, or nothing when it goes nowhere.
    bool take(const QTextCursor &cursor, std::optional<int> &moved);
    bool hasMore() const;

private:
    std::optional<int> m_from; // the caret the moves are foreseen from
    int m_taken = 0;
};
