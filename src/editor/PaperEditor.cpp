/*
 * A widget holding one InkTextView, which fills it with no margins. Loading, styling, the clock
 * and notification handling are handed to a PaperEditorCoordinator created once the view exists.
 * Text and letter formatting are read straight from the view's document. The coordinator is
 * parented to this widget and emits its signals. Destruction deletes the coordinator first, then
 * clears the view's callbacks.
 */
#include "PaperEditor.h"

#include "InkTextStyler.h"
#include "InkTextView.h"
#include "LetterFormatting.h"
#include "PaperEditorCoordinator.h"
#include "WendleLetterStrike.h"

#include <QVBoxLayout>

PaperEditor::PaperEditor(const PaperEditorContent &content, QWidget *parent)
    : QWidget(parent)
    , m_view(new InkTextView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    // Created last: its constructor hooks the view's callbacks and loads the content, so the view
    // must already exist.
    m_coordinator = new PaperEditorCoordinator(this, m_view, content);
}

PaperEditor::~PaperEditor()
{
    // The coordinator goes first, so that nothing the view says while it is torn down reaches it.
    delete m_coordinator;
    m_coordinator = nullptr;
    // The view is a child widget and outlives this body. Its callbacks capture the deleted
    // coordinator, so each one is cleared before the view can call it.
    m_view->onStroke = nullptr;
    m_view->onKeyEvent = nullptr;
    m_view->onLayout = nullptr;
    m_view->onCompositionEnd = nullptr;
    m_view->onWillEdit = nullptr;
    m_view->onInteraction = nullptr;
    m_view->onManualScroll = nullptr;
}

void PaperEditor::load(const PaperEditorContent &content)
{
    m_coordinator->load(content);
}

const PaperEditorContent &PaperEditor::content() const
{
    return m_coordinator->content();
}

QString PaperEditor::text() const
{
    // The raw text keeps paragraph separators between blocks; replacing them yields
    // newline-separated text.
    QString text = m_view->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

QList<TextFormatRun> PaperEditor::formatting() const
{
    // In Markdown mode emphasis lives in the source text itself, so there are no runs to report.
    if (m_view->usesMarkdownSource())
        return {};
    return LetterFormatting::runs(*m_view->document());
}

void PaperEditor::setStyler(std::unique_ptr<InkTextStyler> styler)
{
    m_coordinator->setStyler(std::move(styler));
}

InkTextStyler *PaperEditor::styler() const
{
    return m_coordinator->styler();
}

void PaperEditor::restyle()
{
    m_coordinator->restyle();
}

void PaperEditor::setStrikeDirection(LetterStrikeDirection direction)
{
    m_view->letterStrike()->setDirection(direction);
}

void PaperEditor::setReduceMotion(bool reduce)
{
    // Both the letter strike animation and the paper feed follow the reduced-motion setting.
    m_view->letterStrike()->setReduceMotion(reduce);
    m_coordinator->setReduceMotion(reduce);
}

void PaperEditor::setClock(std::function<double()> clock)
{
    m_coordinator->setClock(std::move(clock));
}

void PaperEditor::handleNotification(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    // Names other than the three handled ones are ignored.
    if (name == focusEditorNotification)
        m_coordinator->focusEditor(object);
    else if (name == jumpToRangeNotification)
        m_coordinator->jumpToRange(userInfo);
    else if (name == toggleEmphasisNotification)
        m_coordinator->toggleEmphasis(object, userInfo);
}
