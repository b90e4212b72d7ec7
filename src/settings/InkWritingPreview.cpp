/*
 * Hosts an InkSampleView inside a 16-pixel margin and paints a rounded strip of paper colour
 * behind it with a faint outline. setPreferences has no equality check, so every call passes the
 * preferences on to the sample, rewrites the accessible description and repaints.
 */
#include "InkWritingPreview.h"

#include "DeskPalette.h"
#include "InkSampleView.h"
#include "PaperSurface.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

InkWritingPreview::InkWritingPreview(QWidget *parent)
    : QWidget(parent)
    , m_sample(new InkSampleView(this))
{
    // At 116 pixels high with 16-pixel margins, the sample gets 84 pixels.
    setFixedHeight(116);
    setAccessibleName(QStringLiteral("Typeface and ink preview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_sample);
    // Runs once with the default preferences so the sample is laid out and described before any
    // caller sets them.
    setPreferences(m_preferences);
}

void InkWritingPreview::setPreferences(const WritingPreferences &preferences)
{
    m_preferences = preferences;
    setAccessibleDescription(accessibleValue(preferences));
    m_sample->update(preferences);
    update();
}

QString InkWritingPreview::accessibleValue(const WritingPreferences &preferences)
{
    return label(preferences.writingFont) + QStringLiteral(", ")
        + (preferences.wornInk ? QStringLiteral("worn ribbon") : QStringLiteral("even ink"));
}

void InkWritingPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3), 10, 10);
    // The strip takes PaperSurface's colour for the chosen paper; the sample's text is drawn on
    // top of it by the child widget.
    painter.fillPath(clip, PaperSurface::color(m_preferences.paper, false));
    QColor outline(QRgb(DeskPalette::ink));
    outline.setAlphaF(0.13f);
    painter.setPen(QPen(outline, 0.6));
    painter.drawPath(clip);
}
