#include "UndoStepNames.h"

#include <QTextDocument>

UndoStepNames::UndoStepNames(QTextDocument *document)
    : QObject(document)
    , m_document(document)
    , m_height(document->availableUndoSteps())
{
    // The document announces a new step before it reports the change, so `m_height` still holds
    // where the stack stood before that step when `stepAdded` runs.
    connect(document, &QTextDocument::undoCommandAdded, this, &UndoStepNames::stepAdded);
    connect(document, &QTextDocument::contentsChanged, this,
        [this] { m_height = m_document->availableUndoSteps(); });
}

void UndoStepNames::nameNextStep(const QString &title)
{
    m_pending = title;
    m_hasPending = true;
}

void UndoStepNames::nameLastStep(const QString &title)
{
    const int height = m_document->availableUndoSteps();
    if (height > 0)
        m_names.insert(height, title);
}

QString UndoStepNames::undoName() const
{
    return m_names.value(m_document->availableUndoSteps());
}

QString UndoStepNames::redoName() const
{
    // availableRedoSteps() can say 0 with a step to redo; isRedoAvailable() is the truth.
    if (!m_document->isRedoAvailable())
        return QString();
    const auto next = m_names.upperBound(m_document->availableUndoSteps());
    return next == m_names.end() ? QString() : next.value();
}

void UndoStepNames::stepAdded()
{
    // Whatever lay above where this step began was undone and is gone from the stack.
    m_names.erase(m_names.upperBound(m_height), m_names.end());
    const int height = m_document->availableUndoSteps();
    if (height > m_height || !m_names.contains(height))
        m_names.insert(height, m_hasPending ? m_pending : QString());
    m_height = height;
    m_pending.clear();
    m_hasPending = false;
}

UndoStepNames::Scope::Scope(UndoStepNames &names, const QString &title)
    : m_names(names)
{
    m_names.nameNextStep(title);
}

UndoStepNames::Scope::~Scope()
{
    // A scope whose edits changed nothing must not name a later step.
    m_names.m_pending.clear();
    m_names.m_hasPending = false;
}
