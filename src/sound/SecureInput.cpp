/*
 * True while the focused widget is a line edit whose echo mode is not Normal.
 */
#include "SecureInput.h"

#include <QApplication>
#include <QLineEdit>

bool SecureInput::isActive()
{
    const auto *field = qobject_cast<const QLineEdit *>(QApplication::focusWidget());
    return field && field->echoMode() != QLineEdit::Normal;
}
