#include "window/WindowCascade.h"

namespace {

// One axis: step on from `from`, or start over at `start` when the extent would not fit.
int cascade(int from, int extent, int step, int start, int end)
{
    const int position = from + step;
    if (position < start || position + extent - 1 > end)
        return start;
    return position;
}

} // namespace

QPoint WindowCascade::next(const QRect &fromFrame, const QSize &frameSize, int step, const QRect &available)
{
    return {cascade(fromFrame.left(), frameSize.width(), step, available.left(), available.right()),
        cascade(fromFrame.top(), frameSize.height(), step, available.top(), available.bottom())};
}
