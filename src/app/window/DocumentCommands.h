#pragma once

#include "commands/CommandTarget.h"

class MarkdownDocument;
class WendlePreferences;

/// The document's end of the command chain: saving, renaming and reverting it, its view modes,
/// and the writing preferences a document window switches (word count, sounds, writing font).
/// It validates each command by the document's state and whether its window shows a dialog.
class DocumentCommands : public CommandTarget {
public:
    DocumentCommands(MarkdownDocument *document, WendlePreferences *preferences);

    bool respondsToCommand(const QString &command) const override;
    void validateCommand(
        const QString &command, const QVariant &argument, CommandState &state) const override;
    void performCommand(const QString &command, const QVariant &argument) override;

private:
    void selectWritingFont(const QVariant &rawValue);
    void toggleMechanicalSounds();

    MarkdownDocument *m_document;
    WendlePreferences *m_preferences;
};
