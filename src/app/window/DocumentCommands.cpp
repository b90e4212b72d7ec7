/*
 * Answers a fixed set of document commands. validateCommand works out enabled and checked from the
 * document's view mode, file and edit state, whether its host shows a sheet, and the preferences.
 * performCommand sends each command to the document, its host or the preferences. Writing
 * preferences are changed by copying the whole WritingPreferences value, changing one field and
 * setting it back, so the other fields keep their values. The document pointer is dereferenced on
 * every call; preferences may be null, and then their items read unchecked and do nothing.
 */
#include "window/DocumentCommands.h"

#include "commands/Command.h"
#include "document/DocumentHost.h"
#include "document/MarkdownDocument.h"
#include "settings/WendlePreferences.h"

#include <QStringList>

// The document must outlive this object and never be null; preferences may be null.
DocumentCommands::DocumentCommands(MarkdownDocument *document, WendlePreferences *preferences)
    : m_document(document)
    , m_preferences(preferences)
{
}

bool DocumentCommands::respondsToCommand(const QString &command) const
{
    // Built once and shared by every instance; any command outside this list is answered false.
    static const QStringList commands {
        Command::saveDocument,
        Command::saveDocumentAs,
        Command::duplicateDocument,
        Command::revertDocumentToSaved,
        Command::renameFromHeader,
        Command::showDocumentOptions,
        Command::togglePreview,
        Command::toggleSplitPreview,
        Command::selectDocumentMode,
        Command::toggleMarkdownSource,
        Command::toggleWordCount,
        Command::allowLocalImages,
        Command::toggleFocusMode,
        Command::toggleMechanicalSounds,
        Command::selectWritingFont,
    };
    return commands.contains(command);
}

void DocumentCommands::validateCommand(
    const QString &command, const QVariant &argument, CommandState &state) const
{
    const MarkdownDocument &document = *m_document;
    // A missing host counts as no sheet, so these items stay enabled in a window without a host.
    const bool sheet = document.host() && document.host()->hasSheet();
    const DocumentViewMode mode = document.viewMode();
    if (command == Command::saveDocument || command == Command::saveDocumentAs
        || command == Command::duplicateDocument || command == Command::renameFromHeader
        || command == Command::showDocumentOptions) {
        state.enabled = !sheet;
    } else if (command == Command::revertDocumentToSaved) {
        // Reverting needs a saved file to go back to and unsaved changes to drop.
        state.enabled = !sheet && document.hasFile() && document.isEdited();
    } else if (command == Command::togglePreview) {
        // The checkmark follows the current mode even while the item is disabled because preview
        // is unavailable.
        state.enabled = MarkdownDocument::previewAvailable();
        state.checked = mode == DocumentViewMode::preview;
    } else if (command == Command::toggleSplitPreview) {
        state.enabled = MarkdownDocument::previewAvailable();
        state.checked = mode == DocumentViewMode::split;
    } else if (command == Command::selectDocumentMode) {
        // The argument is a raw mode number. One that maps to no mode gives an empty optional,
        // which disables the item and, never comparing equal to the mode, leaves it unchecked.
        // Edit mode is enabled even without preview.
        const std::optional<DocumentViewMode> wanted = documentViewModeFromRaw(argument.toInt());
        state.enabled = wanted && (*wanted == DocumentViewMode::edit || MarkdownDocument::previewAvailable());
        state.checked = wanted == mode;
    } else if (command == Command::toggleMarkdownSource) {
        // In preview the item reads unchecked even when the document keeps showing raw Markdown as
        // its setting.
        state.checked = document.showsRawMarkdown() && mode != DocumentViewMode::preview;
    } else if (command == Command::toggleWordCount) {
        // Without preferences the item stays enabled but unchecked.
        state.checked = m_preferences && m_preferences->showsWordCount();
    } else if (command == Command::allowLocalImages) {
        // Local images are only offered for a document that has a file.
        state.enabled = document.hasFile() && !sheet;
    } else if (command == Command::toggleFocusMode) {
        state.checked = document.focusMode();
    } else if (command == Command::toggleMechanicalSounds) {
        state.checked = m_preferences && m_preferences->writing().soundEnabled;
    } else if (command == Command::selectWritingFont) {
        // Each font item carries its font's raw value as the argument, so only the item matching
        // the current font is checked.
        state.checked
            = m_preferences && rawValue(m_preferences->writing().writingFont) == argument.toString();
    }
}

void DocumentCommands::performCommand(const QString &command, const QVariant &argument)
{
    MarkdownDocument &document = *m_document;
    DocumentHost *host = document.host();
    const DocumentViewMode mode = document.viewMode();
    if (command == Command::saveDocument) {
        document.save();
    } else if (command == Command::saveDocumentAs) {
        document.saveAs();
    } else if (command == Command::duplicateDocument) {
        // The pending edit must commit before the copy is made; if finishEditing refuses, nothing
        // is duplicated.
        if (host && document.finishEditing())
            host->duplicate(&document);
    } else if (command == Command::revertDocumentToSaved) {
        // The host asks for confirmation using the display name; a declined prompt leaves the
        // document as it is.
        if (host && host->confirmRevert(document.displayName()))
            document.revertToSaved();
    } else if (command == Command::renameFromHeader) {
        // The sheet is checked again here, and the pending edit must commit before renaming
        // starts.
        if (host && !host->hasSheet() && document.finishEditing())
            host->beginRename();
    } else if (command == Command::showDocumentOptions) {
        if (host)
            host->showDocumentOptions();
    } else if (command == Command::togglePreview) {
        // From preview this goes back to edit; from edit or split it goes to preview.
        document.setViewMode(
            mode == DocumentViewMode::preview ? DocumentViewMode::edit : DocumentViewMode::preview);
    } else if (command == Command::toggleSplitPreview) {
        document.setViewMode(
            mode == DocumentViewMode::split ? DocumentViewMode::edit : DocumentViewMode::split);
    } else if (command == Command::selectDocumentMode) {
        // A raw number that maps to no mode is ignored.
        if (const std::optional<DocumentViewMode> wanted = documentViewModeFromRaw(argument.toInt()))
            document.setViewMode(*wanted);
    } else if (command == Command::toggleMarkdownSource) {
        document.toggleMarkdownSource();
    } else if (command == Command::toggleWordCount) {
        if (m_preferences)
            m_preferences->setShowsWordCount(!m_preferences->showsWordCount());
    } else if (command == Command::allowLocalImages) {
        document.allowLocalImages();
    } else if (command == Command::toggleFocusMode) {
        // Focus returns to the editor after the toggle, so typing goes on in the paper.
        document.setFocusMode(!document.focusMode());
        document.focusEditor();
    } else if (command == Command::toggleMechanicalSounds) {
        toggleMechanicalSounds();
        document.focusEditor();
    } else if (command == Command::selectWritingFont) {
        selectWritingFont(argument);
    }
}

// Without preferences there is nothing to store the setting in, so nothing changes.
void DocumentCommands::toggleMechanicalSounds()
{
    if (!m_preferences)
        return;
    WritingPreferences writing = m_preferences->writing();
    writing.soundEnabled = !writing.soundEnabled;
    m_preferences->setWriting(writing);
}

void DocumentCommands::selectWritingFont(const QVariant &rawValue)
{
    // An argument that names no known font is ignored, and so is everything when preferences are
    // missing.
    const std::optional<WritingFont> font = writingFontFromRawValue(rawValue.toString());
    if (!font || !m_preferences)
        return;
    WritingPreferences writing = m_preferences->writing();
    writing.writingFont = *font;
    m_preferences->setWriting(writing);
}
