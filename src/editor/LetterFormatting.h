#pragma once

#include "TextEmphasis.h"
#include "TextFormatRun.h"

#include <QList>
#include <QTextCharFormat>

#include <functional>
#include <optional>

class InkTextView;
class QTextDocument;

/// Letter emphasis as text formats. In letter mode the emphasis of a letter is user content: it
/// lives in the document's character formats, marked with `InkAttribute::emphasis`, and goes to
/// and from the model as `TextFormatRun` values. The plain paper look (font, ink) is the
/// document's default and never stored per character, so a change of preferences leaves the
/// formats, and undo, alone.
namespace LetterFormatting {

/// The character format of an emphasis: the emphasis key and the faces and lines it asks for. An
/// empty emphasis gives the empty format (the plain paper). Code is drawn with a faint wash of
/// the ink by the layout.
QTextCharFormat attributes(TextEmphasis emphasis);
/// The emphasis a format carries (none without the key).
TextEmphasis emphasisOf(const QTextCharFormat &format);

/// The emphasis runs of a document (those with any emphasis), in order, merged where adjacent.
QList<TextFormatRun> runs(const QTextDocument &document);
/// Sets the whole document to the plain paper and then each run's emphasis. Runs that do not fit
/// the text are skipped.
void applyRuns(QTextDocument &document, const QList<TextFormatRun> &runs);

/// The emphasis shared by every selected character, or the typing emphasis without a selection.
TextEmphasis activeEmphasis(const InkTextView &view);

/// The typing emphasis after a restyle: that of the character before the caret.
TextEmphasis emphasisBeforeCaret(const InkTextView &view);
/// Makes `emphasis` the format of text typed next (only when nothing is selected).
void setTypingEmphasis(InkTextView &view, TextEmphasis emphasis);

/// Changes the emphasis of the selection (one undo step), or the typing emphasis without one.
/// Does nothing while an input method composes.
void updateEmphasis(InkTextView &view, const std::function<TextEmphasis(TextEmphasis)> &transform);
/// Removes `emphasis` when the active emphasis holds all of it, adds it otherwise.
void toggleEmphasis(InkTextView &view, TextEmphasis emphasis);
/// Takes every emphasis off the selection (or off typing).
void clearFormatting(InkTextView &view);

/// What typing a Markdown delimiter in a letter turns into: the range (in the text before the
/// delimiter is typed) that the completed construct covers, and its content with the emphasis
/// that replaces it, run locations relative to the content.
struct ShortcutReplacement {
    int location = 0;
    int length = 0;
    QString content;
    QList<TextFormatRun> runs;

    friend bool operator==(const ShortcutReplacement &, const ShortcutReplacement &) = default;
};

/// The replacement that typing `typed` ("*", "_", "~" or a backtick) at `position` with nothing
/// selected makes, when it closes emphasis typed by hand; none inside code or fenced code.
std::optional<ShortcutReplacement> markdownReplacement(
    const InkTextView &view, const QString &typed, int position, int replacedLength);
/// Replaces the construct by its emphasised content as one undo step, keeping the typing format.
void applyReplacement(InkTextView &view, const ShortcutReplacement &replacement);

} // namespace LetterFormatting
