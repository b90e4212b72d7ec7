#pragma once

#include "commands/CommandTarget.h"

#include <memory>

class MarkdownDocument;
class QPrinter;
class QWidget;
class WendlePreferences;

/// The export and print commands of a document window: hands the document's text, location,
/// picture grant, title and paper night mode to the shared exporter, which asks where to save.
/// Like the document's other commands they wait while a sheet is open and commit a pending edit
/// first. The document keeps one printer while it is open, so page set-up and the printer chosen
/// stay from one print job to the next.
class DocumentExport : public CommandTarget {
public:
    DocumentExport(MarkdownDocument *document, WendlePreferences *preferences, QWidget *window);
    ~DocumentExport() override;

    bool respondsToCommand(const QString &command) const override;
    void validateCommand(
        const QString &command, const QVariant &argument, CommandState &state) const override;
    void performCommand(const QString &command, const QVariant &argument) override;

private:
    bool hasSheet() const;

    MarkdownDocument *m_document;
    WendlePreferences *m_preferences;
    QWidget *m_window;
    std::shared_ptr<QPrinter> m_printer;
};
