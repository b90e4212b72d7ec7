/*
 * Builds the save-failure strip as a framed, word-wrapped label hidden until setFailure gets an
 * error. setFailure then fills the label from the error's message and reason and shows it; a null
 * error clears the label and hides it again.
 */
#include "window/SaveFailureNotice.h"

#include "document/DocumentError.h"

#include <QHBoxLayout>
#include <QLabel>

SaveFailureNotice::SaveFailureNotice(QWidget *parent)
    : QFrame(parent)
    , m_label(new QLabel(this))
{
    // The style sheet's selectors match this object name, so renaming one without the other loses
    // the colours.
    setObjectName(QStringLiteral("saveFailureNotice"));
    // Plain colours that read on light and dark paper alike, without a theme lookup.
    setStyleSheet(
        QStringLiteral("#saveFailureNotice { background: #f6d8a8; border-bottom: 1px solid #c98a2e; }"
                       "#saveFailureNotice QLabel { color: #3b2a10; }"));
    m_label->setWordWrap(true);
    // Plain text, so markup characters in an error message are shown literally.
    m_label->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addWidget(m_label);
    hide();
}

void SaveFailureNotice::setFailure(const DocumentError *error)
{
    if (!error) {
        m_label->clear();
        hide();
        return;
    }
    m_label->setText(error->message() + QLatin1Char(' ') + error->reason()
        + QStringLiteral(" Your text is kept in a draft; saving is tried again as you type."));
    show();
}

QString SaveFailureNotice::text() const
{
    return m_label->text();
}
