#pragma once

#include <QString>
#include <QTextFormat>

/// The named text attributes shared by the editor, the Markdown paper styler and the ink layout.
/// Each key is a `QTextFormat` user property; `name()` gives the key's stored name, which is the
/// same string on every platform the editor runs on.
///
/// Letter emphasis lives in the document's own character formats (it is user content). The
/// Markdown keys never enter the document: the paper styler and letter mode's
/// `LetterBlockStyler` hand them to `InkLayoutManager::setBlockStyle`, so styling touches neither
/// undo nor the modified state.
namespace InkAttribute {

enum : int {
    /// Letter emphasis: an int holding a `TextEmphasis` raw value; absent or 0 means none.
    emphasis = QTextFormat::UserProperty + 1,
    /// A hidden syntax character: any value, presence counts. It takes no space and draws nothing.
    hiddenGlyph,
    /// A syntax character drawn as another character: an int holding one UTF-16 code unit.
    replacementGlyph,
    /// A folded paper element: a `QSharedPointer<InkPaperElement>` on the element's first character.
    paperElement,
    /// A task checkbox: a `MarkdownTaskCheckboxTag` on the three checkbox characters.
    taskCheckbox,
    /// The styler's intermediate keys.
    paperEmphasis,
    paperHeading,
    paperQuote,
    paperListIndent,
    paperLink,
};

/// The stored name of a key ("Tollaby.Emphasis", ...); empty for any other property.
inline QString name(int key)
{
    switch (key) {
    case emphasis:
        return QStringLiteral("Tollaby.Emphasis");
    case hiddenGlyph:
        return QStringLiteral("Tollaby.HeadingMarker");
    case replacementGlyph:
        return QStringLiteral("Wendle.MarkdownReplacement");
    case paperElement:
        return QStringLiteral("Wendle.MarkdownPaperElement");
    case taskCheckbox:
        return QStringLiteral("Wendle.MarkdownTaskCheckbox");
    case paperEmphasis:
        return QStringLiteral("Wendle.paperEmphasis");
    case paperHeading:
        return QStringLiteral("Wendle.paperHeading");
    case paperQuote:
        return QStringLiteral("Wendle.paperQuote");
    case paperListIndent:
        return QStringLiteral("Wendle.paperListIndent");
    case paperLink:
        return QStringLiteral("Wendle.paperLink");
    default:
        return {};
    }
}

} // namespace InkAttribute
