#pragma once

class DocumentWindow;
class MarkdownDocument;

/// What a document window needs from whoever opened it: leave to close, word that it closed, and
/// a copy of its document in a window of its own. The document controller provides it, which keeps
/// the window free of the application above it.
class DocumentWindowHost {
public:
    virtual ~DocumentWindowHost() = default;

    /// Whether `document` may close now; may save it or ask first.
    virtual bool shouldClose(MarkdownDocument *document, DocumentWindow *window) = 0;
    virtual void windowClosed(DocumentWindow *window) = 0;
    virtual void duplicate(MarkdownDocument *document) = 0;
};
