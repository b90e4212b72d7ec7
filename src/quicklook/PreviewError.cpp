/*
 * Builds the error and keeps the message's text for what() to return.
 */
#include "PreviewError.h"

#include <utility>

PreviewError::PreviewError(Kind kind, QString message)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_what(m_message.toStdString())
{
}
