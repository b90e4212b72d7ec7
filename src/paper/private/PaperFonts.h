#pragma once

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTextCharFormat>

#include <algorithm>

// The system's fixed-pitch font, or a monospaced face when the platform offers none (the
// offscreen and minimal platforms answer with a proportional font).
inline QFont monospacedFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!QFontInfo(font).fixedPitch()) {
        font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    }
    return font;
}

inline qreal pointSize(const QFont &font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : qreal(std::max(font.pixelSize(), 1));
}

inline QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// The ink a format writes in: its own colour, or black when it names none.
inline QColor inkOf(const QTextCharFormat &format)
{
    return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor(Qt::black);
}
