#pragma once

#include <QPainterPath>
#include <QString>

/// The desk's small control symbols, drawn in code and named as the platform's symbol set names
/// them: "bold", "italic", "underline", "strikethrough", "chevron.left.forwardslash.chevron.right",
/// "plus", "tablecells", "slider.horizontal.3", "speaker.wave.2", "speaker.slash",
/// "arrow.up.left.and.arrow.down.right", "arrow.down.right.and.arrow.up.left", "moon", "sun.max"
/// and "square.and.arrow.up". Each is a path in a 20 × 20 box, to be stroked
/// (outlines) or filled (letters); an unknown name gives an empty path.
class DeskSymbols {
public:
    struct Symbol {
        QPainterPath stroke;
        QPainterPath fill;
    };
    static Symbol symbol(const QString &name);
};
