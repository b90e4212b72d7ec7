#include "PaperSheet.h"

#include "DeskLayout.h"
#include "PaperEditor.h"

#include <QPainter>

#include <algorithm>

namespace {

// The desk's own colour around the paper.
const QColor deskColor(26, 28, 27);
// Room under the editor on the sheet, where the machine's controls sit on the full desk.
constexpr int editorBottomMargin = 58;

} // namespace

PaperSheet::PaperSheet(PaperEditor *editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
{
    m_editor->setParent(this);
    setFocusProxy(m_editor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    placeEditor();
}

void PaperSheet::setPreferences(const WritingPreferences &preferences)
{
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
    return QRectF((this->width() - width) / 2, 0, width, height());
}

QColor PaperSheet::paperColor(PaperKind kind, bool nightMode)
{
    QColor color;
    switch (kind) {
    case PaperKind::cream:
        color = QColor(229, 215, 183);
        break;
    case PaperKind::white:
        color = QColor(243, 241, 233);
        break;
    case PaperKind::ivory:
        color = QColor(238, 236, 217);
        break;
    }
    // At night the paper lies in the dark with only a lamp on it; the ink turns light.
    return nightMode ? QColor::fromRgbF(color.redF() * 0.24f, color.greenF() * 0.24f, color.blueF() * 0.22f)
                     : color;
}

void PaperSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), deskColor);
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
    m_editor->setGeometry(paper.x(), 0, paper.width(), std::max(height() - editorBottomMargin, 1));
}
