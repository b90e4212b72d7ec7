#pragma once

#include "CommandTarget.h"

class MarkdownDocument;
class QWidget;
class WendlePreferences;

/// The export and print commands of a document window: hands the document's text, location,
/// picture grant, title and paper night mode to the shared exporter, which asks where to save.
class DocumentExport : public CommandTarget {
public:
    DocumentExport(MarkdownDocument *document, WendlePreferences *preferences, QWidget *window);

    bool respondsToCommand(const QString &command) const override;
    void performCommand(const QString &command, const QVariant &argument) override;

private:
    MarkdownDocument *m_document;
    WendlePreferences *m_preferences;
    QWidget *m_window;
};
