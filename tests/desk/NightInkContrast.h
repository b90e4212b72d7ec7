#pragma once

#include "PaperEditor.h"
#include "WritingPreferences.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <cmath>

// The relative luminance of a colour, as contrast ratios are worked out.
inline double luminance(const QColor &color)
{
    const auto channel
        = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
        + 0.0722 * channel(color.blueF());
}

// The ink the editor writes with for `preferences`.
inline QColor editorInk(const WritingPreferences &preferences)
{
    PaperEditorContent content;
    content.pageID = QUuid::createUuid();
    content.preferences = preferences;
    PaperEditor editor(content);
    editor.resize(800, 600);
    editor.show();
    QTest::qWait(20);
    return editor.textView()->palette().color(QPalette::Text);
}

// The brightest pixel of `image`, looked at every `step` pixels.
inline QColor brightestPixel(const QImage &image, int step = 2)
{
    QColor brightest = image.pixelColor(0, 0);
    for (int y = 0; y < image.height(); y += step) {
        for (int x = 0; x < image.width(); x += step) {
            if (luminance(image.pixelColor(x, y)) > luminance(brightest))
                brightest = image.pixelColor(x, y);
        }
    }
    return brightest;
}

// The contrast ratio of `ink` laid over `paper` (the ink may be translucent) against the paper.
inline double inkContrast(const QColor &ink, const QColor &paper)
{
    QImage swatch(1, 1, QImage::Format_RGB32);
    swatch.fill(paper);
    QPainter pen(&swatch);
    pen.fillRect(swatch.rect(), ink);
    pen.end();
    const double inked = luminance(swatch.pixelColor(0, 0));
    const double lighter = std::max(inked, luminance(paper));
    const double darker = std::min(inked, luminance(paper));
    return (lighter + 0.05) / (darker + 0.05);
}
