#pragma once

#include "CapsuleFinish.h"
#include "PaperKind.h"
#include "RailFinish.h"

#include <QList>
#include <QtGlobal>

/// The desk's shared colours, each 0xRRGGBB in sRGB and opaque: the one place the desk, the
/// editor's paper and the window's chrome take them from.
struct DeskPalette {
    static constexpr quint32 background = 0x1A1C1B;
    static constexpr quint32 ink = 0x363B32;
    static constexpr quint32 mutedInk = 0x7C7F6D;
    static constexpr quint32 paper = 0xEEECD9;
    static constexpr quint32 accent = 0x738168;

    /// The sheet of a paper kind by day.
    static quint32 paperColor(PaperKind kind);
    /// The same sheet at night, when it lies in the dark and only the lamp lights it; the ink on
    /// it turns light.
    static quint32 nightPaperColor(PaperKind kind);
    /// The classic capsule's colour.
    static quint32 capsuleColor(CapsuleFinish finish);
    /// The rail's vertical gradient, top to bottom.
    static QList<quint32> railStops(RailFinish finish);
};
