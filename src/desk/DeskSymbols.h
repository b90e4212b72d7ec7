#pragma once

#include <QPainterPath>
#include <QString>

/// The desk's small control symbols, drawn in code and named as the platform's symbol set names
/// them: "bold", "italic", "strikethrough", "chevron.left.forwardslash.chevron.right", "plus",
/// "tablecells" and "slider.horizontal.3". Each is a path in a 20 × 20 box, to be stroked
/// (outlines) or filled (letters); an unknown name gives an empty path.
class DeskSymbols {
public:
    struct Symbol {
        QPainterPath stroke;
        QPainterPath fill;
    };
    static Symbol symbol(const QString &name);
};
