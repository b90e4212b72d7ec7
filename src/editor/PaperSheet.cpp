/*
 * Lays a centred sheet of paper on a plain desk and keeps the editor on it. The sheet's width
 * comes from the desk layout for the window width, focus mode and the wider-paper preference, and
 * `placeEditor` sets the editor to that width whenever one of those changes. Painting fills the
 * desk colour, then the sheet in the paper's colour.
 */
#include "PaperSheet.h"

#include "DeskLayout.h"
#include "DeskPalette.h"
#include "PaperEditor.h"

#include <QPainter>

#include <algorithm>

namespace {

// Room under the editor on the sheet, where the machine's controls sit on the full desk.
constexpr int editorBottomMargin = 58;

} // namespace

PaperSheet::PaperSheet(PaperEditor *editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
{
    // As a child widget the editor is moved with the sheet and deleted with it.
    m_editor->setParent(this);
    setFocusProxy(m_editor);
    // Painting fills every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    placeEditor();
}

void PaperSheet::setPreferences(const WritingPreferences &preferences)
{
    // Only the wider-paper setting changes the sheet's width; other preferences just repaint.
    const bool geometry = preferences.widerFocusPaper != m_preferences.widerFocusPaper;
    m_preferences = preferences;
    if (geometry)
        placeEditor();
    update();
}

void PaperSheet::setFocusMode(bool focusMode)
{
    m_focusMode = focusMode;
    placeEditor();
    update();
}

QRectF PaperSheet::paperRect() const
{
    const double width = DeskLayout::paperWidth(this->width(), m_focusMode, m_preferences.widerFocusPaper);
    // Centred: a 1000-wide widget with 700-wide paper puts the sheet at x = 150.
    return QRectF((this->width() - width) / 2, 0, width, height());
}

QColor PaperSheet::paperColor(PaperKind kind, bool nightMode)
{
    return QColor(QRgb(nightMode ? DeskPalette::nightPaperColor(kind) : DeskPalette::paperColor(kind)));
}

void PaperSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QRgb(DeskPalette::background)));
    painter.fillRect(paperRect(), paperColor(m_preferences.paper, m_preferences.nightMode));
}

void PaperSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEditor();
}

void PaperSheet::placeEditor()
{
    const QRect paper = paperRect().toAlignedRect();
    // Clamped to 1 so a window shorter than the margin still gives the editor a positive height.
    m_editor->setGeometry(paper.x(), 0, paper.width(), std::max(height() - editorBottomMargin, 1));
}
