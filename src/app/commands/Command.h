/*
 * Holds the command names as inline QString constants, so every file that includes the header
 * shares one definition, and each value spells its own identifier. Senders and targets compare
 * these strings. The dispatcher finds a menu action by the pair of command string and argument, so
 * several actions can share one command name and differ only in their argument. FindAction
 * supplies the integer tags carried as the argument of the find command.
 */
#pragma once

#include <QString>

/// Names of the commands that menus, shortcuts and toolbar controls send along the command chain.
/// A command that takes a value (a writing font, a find action, an insertion) receives it as the
/// argument of the dispatch.
namespace Command {

// Application
inline const QString showAbout = QStringLiteral("showAbout");
// QStringLiteral builds the string data at compile time, so these constants need no conversion
// from a char array when they are first used.
inline const QString showSettings = QStringLiteral("showSettings");
inline const QString toggleDarkMode = QStringLiteral("toggleDarkMode");
inline const QString terminate = QStringLiteral("terminate");
inline const QString newDocument = QStringLiteral("newDocument");
inline const QString openDocument = QStringLiteral("openDocument");
// The path travels as the dispatch argument, so each recent file can have its own menu action;
// CommandDispatcher::action tells them apart by comparing that argument.
inline const QString openRecentDocument = QStringLiteral("openRecentDocument"); // argument: path
inline const QString clearRecentDocuments = QStringLiteral("clearRecentDocuments");
inline const QString arrangeInFront = QStringLiteral("arrangeInFront");
inline const QString toggleSpellChecking = QStringLiteral("toggleSpellChecking");
// As with recent documents, the language code is the argument, giving one action per language
// under a single command name.
inline const QString selectSpellingLanguage = QStringLiteral("selectSpellingLanguage"); // argument: code

// Window
inline const QString performClose = QStringLiteral("performClose");
inline const QString performMiniaturize = QStringLiteral("performMiniaturize");
inline const QString performZoom = QStringLiteral("performZoom");
inline const QString toggleFullScreen = QStringLiteral("toggleFullScreen");
/// Argument: the find action tag (`FindAction`).
inline const QString performTextFinderAction = QStringLiteral("performTextFinderAction");

// Document
inline const QString saveDocument = QStringLiteral("saveDocument");
inline const QString saveDocumentAs = QStringLiteral("saveDocumentAs");
inline const QString duplicateDocument = QStringLiteral("duplicateDocument");
inline const QString revertDocumentToSaved = QStringLiteral("revertDocumentToSaved");
inline const QString renameFromHeader = QStringLiteral("renameFromHeader");
inline const QString showDocumentOptions = QStringLiteral("showDocumentOptions");
inline const QString exportPDF = QStringLiteral("exportPDF");
inline const QString exportHTML = QStringLiteral("exportHTML");
inline const QString exportRTF = QStringLiteral("exportRTF");
inline const QString exportODT = QStringLiteral("exportODT");
inline const QString printDocument = QStringLiteral("printDocument");
inline const QString togglePreview = QStringLiteral("togglePreview");
inline const QString toggleSplitPreview = QStringLiteral("toggleSplitPreview");
// The argument is an index rather than a name, so the sender and the responding target must number
// the modes the same way.
inline const QString selectDocumentMode = QStringLiteral("selectDocumentMode"); // argument: mode index
inline const QString toggleMarkdownSource = QStringLiteral("toggleMarkdownSource");
inline const QString toggleOutline = QStringLiteral("toggleOutline");
inline const QString toggleWordCount = QStringLiteral("toggleWordCount");
inline const QString allowLocalImages = QStringLiteral("allowLocalImages");
inline const QString toggleFocusMode = QStringLiteral("toggleFocusMode");
inline const QString toggleMechanicalSounds = QStringLiteral("toggleMechanicalSounds");
// Each font choice can be its own action, told apart only by this argument value.
inline const QString selectWritingFont = QStringLiteral("selectWritingFont"); // argument: raw value
inline const QString insertMarkdown = QStringLiteral("insertMarkdown"); // argument: insertion name
// Takes no argument, unlike insertMarkdown just above it.
inline const QString insertTable = QStringLiteral("insertTable");

// Text
inline const QString undo = QStringLiteral("undo");
// These editing commands go along the chain like any other, so the target nearest the focus that
// responds to them takes them.
inline const QString redo = QStringLiteral("redo");
inline const QString cut = QStringLiteral("cut");
inline const QString copy = QStringLiteral("copy");
inline const QString paste = QStringLiteral("paste");
inline const QString selectAll = QStringLiteral("selectAll");
inline const QString applyMarkdownBold = QStringLiteral("applyMarkdownBold");
inline const QString applyMarkdownItalic = QStringLiteral("applyMarkdownItalic");
inline const QString applyMarkdownStrikethrough = QStringLiteral("applyMarkdownStrikethrough");
inline const QString applyMarkdownCode = QStringLiteral("applyMarkdownCode");

/// Tags of `performTextFinderAction`, as the find interface numbers them.
enum class FindAction { showFindInterface = 1, nextMatch = 2, previousMatch = 3, showReplaceInterface = 12 };

} // namespace Command
