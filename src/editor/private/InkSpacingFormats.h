#pragma once

#include "InkBlockRuns.h"

#include <QFont>
#include <QList>
#include <QTextLayout>

class QPaintDevice;

/// The letter spacing that makes a block's layout take the paper's glyph keys into account.
/// Hidden characters keep their place in the layout with a negative spacing equal to their
/// advance, so they take no room while caret movement and hit testing still count them;
/// replacement characters take the advance of their stand-in, and the character that carries a
/// paper element the width of the element.
namespace InkSpacingFormats {

/// Format ranges, in layout positions, for the hidden, replaced and element runs of `runs`.
/// `composable` as for `InkBlockRuns::resolve()`.
QList<QTextLayout::FormatRange> forRuns(const QTextBlock &block, const QList<InkRun> &runs,
    const QFont &defaultFont, QPaintDevice *device, qreal availableWidth, bool composable = true);

/// The advance of one grapheme cluster, and how many times a letter spacing is added to it: once
/// for every font it is shaped with (a letter and a combining mark from a fallback font count twice).
void measureCluster(
    const QString &cluster, const QFont &font, QPaintDevice *device, qreal *advance, int *spacedItems);

} // namespace InkSpacingFormats
