/*
 * Steps a copied cursor through down, up, right and left, one move per take(), and restarts the
 * count whenever the caret stands somewhere other than where the last round began.
 */
#include "PaperCaretForesight.h"

#include <QTextCursor>

#include <iterator>

namespace {

constexpr QTextCursor::MoveOperation moves[]
    = {QTextCursor::Down, QTextCursor::Up, QTextCursor::Right, QTextCursor::Left};
constexpr int moveCount = int(std::size(moves));

} // namespace

bool PaperCaretForesight::take(const QTextCursor &cursor, std::optional<int> &moved)
{
    moved.reset();
    if (m_from != cursor.position()) {
        m_from = cursor.position();
        m_taken = 0;
    }
    if (m_taken >= moveCount)
        return false;
    QTextCursor next = cursor;
    // The count advances even when the move fails or goes nowhere, so that move still spends its
    // turn and leaves `moved` empty.
    if (next.movePosition(moves[m_taken++]) && next.position() != cursor.position())
        moved = next.position();
    return true;
}

bool PaperCaretForesight::hasMore() const
{
    return m_taken < moveCount;
}
