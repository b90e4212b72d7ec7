#pragma once

#include "CaretPosition.h"
#include "PaperStartPosition.h"

#include <QRectF>

/// Where the stage puts the writing line: the capsule's centre x and the rail's y, in the
/// coordinates of the paper (the editor's viewport, whose top is the stage's top).
class PaperStageLayout {
public:
    /// The capsule over the caret, kept 64 points inside the paper's edges; on paper narrower
    /// than 128 points that range is empty and the capsule sits in the middle.
    static double capsuleX(double caretX, double paperWidth);
    /// The rail's y for the preferences' start position. `editorHeight` is the editor's height
    /// and `stageHeight` the stage's; `pageEmpty` says whether the page has no text.
    static double railY(const CaretPosition &caret, PaperStartPosition position, double editorHeight,
        double stageHeight, bool pageEmpty);
    /// The editor's height on a stage in Markdown mode. It is the letter mode's, not the stage's
    /// height less the 58 points of the controls: with that, a paper fed to its lowest writing
    /// line would put the rail, whose lowest place is 108 above the stage's bottom, across the
    /// very line being typed, and the capsule over its letters.
    static double markdownEditorHeight(double stageHeight, PaperStartPosition position);

    /// The capsule's housing around its centre on the rail.
    static QRectF capsuleRect(double centreX, double railY);
    /// The band the rail, its end caps and its shadow take across the paper.
    static QRectF railBand(double railY, double paperWidth);
    /// Everything the capsule draws: housing and shadow, and the glow of its lamp when it is on.
    static QRectF capsuleBand(double centreX, double railY, bool lampOn);
};
