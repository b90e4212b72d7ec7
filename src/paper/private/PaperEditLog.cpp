/*
 * Keeps one merged span of the edits a followed document reports; the log and the contentsChange
 * handler share that span.
 */
#include "PaperEditLog.h"

#include <QTextDocument>

#include <algorithm>

PaperEditLog::~PaperEditLog()
{
    QObject::disconnect(m_connection);
}

void PaperEditLog::follow(const QTextDocument *document)
{
    if (m_document == document)
        return;
    QObject::disconnect(m_connection);
    m_document = document;
    // A fresh Span defaults to edited and whole, so a newly followed document counts as wholly
    // edited.
    m_span = std::make_shared<Span>();
    m_connection = QObject::connect(
        document, &QTextDocument::contentsChange, [span = m_span](int from, int removed, int added) {
            Span &log = *span;
            if (!log.edited) {
                log = {true, false, from, from + added};
                return;
            }
            // An edit at or before the span's end shifts that end by added minus removed: span
            // [10,20), edit at 15 removing 2 and adding 5, gives end 23.
            const int end
                = log.end >= from ? std::max(log.end + added - removed, from + added) : from + added;
            log.start = std::min(log.start, from);
            log.end = std::max(end, from + added);
        });
}
