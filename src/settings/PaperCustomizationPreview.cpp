/*
 * Paints a piece of the sheet, light or dark, with two sample lines chosen by the paper motion,
 * centred vertically and in the writing font and ink. setPreferences repaints only when either the
 * preferences or the dark flag change. The static helpers compute the text, its size and its
 * colour.
 */
#include "PaperCustomizationPreview.h"

#include "DeskPalette.h"
#include "PaperSurface.h"
#include "SettingsStyling.h"
#include "WritingFontLookup.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

PaperCustomizationPreview::PaperCustomizationPreview(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(190);
    setAccessibleName(QStringLiteral("Paper and type preview"));
    setAccessibleDescription(accessibleValue(m_preferences));
}

void PaperCustomizationPreview::setPreferences(const WritingPreferences &preferences, bool dark)
{
    // Both values are compared, so a change of the dark flag alone still repaints.
    if (preferences == m_preferences && dark == m_dark)
        return;
    m_preferences = preferences;
    m_dark = dark;
    setAccessibleDescription(accessibleValue(preferences));
    update();
}

QString PaperCustomizationPreview::sampleText(PaperMotion motion)
{
    // The roll motion gets its own pair of lines; every other motion uses the second pair.
    return motion == PaperMotion::roll ? QStringLiteral("The paper rises.\nThe next line waits.")
                                       : QStringLiteral("The rain is soft.\nA little room to write.");
}

double PaperCustomizationPreview::sampleFontSize(double fontSize, double previewWidth)
{
    // At 500 pixels or narrower the size is capped: 28 becomes 22 at width 500 and stays 28 at
    // width 501.
    return previewWidth <= 500 ? std::min(fontSize, 22.0) : fontSize;
}

QColor PaperCustomizationPreview::sampleColor(const WritingPreferences &preferences, bool dark)
{
    // The dark sheet ignores the ribbon and ink strength and uses a fixed pale ink.
    if (dark)
        return QColor(216, 214, 200);
    QColor ink = SettingsStyling::ribbonColor(preferences.ribbon);
    // Ink strength becomes the ink's alpha.
    ink.setAlphaF(float(preferences.inkStrength));
    return ink;
}

QString PaperCustomizationPreview::accessibleValue(const WritingPreferences &p)
{
    // Joins the motion's label, the texture's and embossing's raw values and the font's label,
    // comma-separated.
    return QStringList {
        label(p.paperMotion), rawValue(p.paperTexture), rawValue(p.paperEmbossing), label(p.writingFont)}
        .join(QStringLiteral(", "));
}

void PaperCustomizationPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(rect());
    QPainterPath clip;
    clip.addRoundedRect(area.adjusted(0.3, 0.3, -0.3, -0.3), 10, 10);
    painter.save();
    painter.setClipPath(clip);
    // The sheet fills the whole widget and is cut to the rounded clip.
    PaperSurface::paint(painter, area, QPointF(), area.width(), m_preferences, m_dark);

    const bool roll = m_preferences.paperMotion == PaperMotion::roll;
    // Sized in pixels, as the paper sizes its type.
    const double size = sampleFontSize(m_preferences.fontSize, width());
    QFont font = WritingFontLookup::font(m_preferences.writingFont, size);
    // Same pixel-to-point conversion as the paper: 16 px at 96 dpi gives 12 pt.
    font.setPointSizeF(size * 72.0 / std::max(logicalDpiY(), 1));
    const QFontMetricsF metrics(font, this);
    const QStringList lines = sampleText(m_preferences.paperMotion).split(QLatin1Char('\n'));
    const double lineHeight = metrics.height() + 7;
    // Two lines of height 20 take 2 * 27 - 7 = 47 pixels, as no gap follows the last line.
    const double textHeight = lines.size() * lineHeight - 7;
    // Roll indents the text 50 pixels, other motions 30.
    const double left = roll ? 50 : 30;
    // Leaves 154 pixels less than the widget's width, at least 1: a 600-pixel preview gives 446.
    const double textWidth = std::max(area.width() - 154, 1.0);
    // Centres the block vertically: 190 high with 47 of text starts at 71.5; taller text starts at
    // 0.
    double y = std::max((area.height() - textHeight) / 2, 0.0);
    painter.setFont(font);
    painter.setPen(sampleColor(m_preferences, m_dark));
    for (const QString &line : lines) {
        // Each line is clipped to one line's height and elided at the text width.
        painter.drawText(QRectF(left, y, textWidth, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
            metrics.elidedText(line, Qt::ElideRight, textWidth));
        y += lineHeight;
    }
    // Restoring lifts the clip so the outline drawn next is stroked in full.
    painter.restore();

    QColor outline(QRgb(DeskPalette::ink));
    outline.setAlphaF(0.13f);
    painter.setPen(QPen(outline, 0.6));
    painter.drawPath(clip);
}
