#pragma once

#include <QMetaObject>

#include <memory>

class QTextDocument;

/// The edits a document reported since the styler last looked, merged into one span in today's
/// positions. Reading a long document costs more than a caret move may take, so the styler reads
/// the text only when this log says it was edited; the span also tells which blocks may have
/// changed under the styling. A document not followed before counts as wholly edited.
class PaperEditLog {
public:
    struct Span {
        bool edited = true;
        bool whole = true;
        int start = 0; // the edited span, in today's positions
        int end = 0;
    };

    PaperEditLog() = default;
    ~PaperEditLog();
    PaperEditLog(const PaperEditLog &) = delete;
    PaperEditLog &operator=(const PaperEditLog &) = delete;

    /// Follows this document's edits from now on, unless it is the one already followed.
    void follow(const QTextDocument *document);
    Span span() const { return *m_span; }
    bool edited() const { return m_span->edited; }
    /// Forgets the edits seen so far: the styling matches the text again.
    void clear() { *m_span = {false, false, 0, 0}; }

private:
    const QTextDocument *m_document = nullptr;
    // Held by the connection's handler too, which writes the edits into it.
    std::shared_ptr<Span> m_span = std::make_shared<Span>();
    QMetaObject::Connection m_connection;
};
