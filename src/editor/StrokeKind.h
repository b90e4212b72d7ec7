#pragma once

#include <QStringView>

#include <optional>

/// The kind of a keystroke, reported so that the desk can play a typewriter sound and move the
/// machine's capsule.
enum class StrokeKind { key, space, carriage, erase, navigation };

namespace Stroke {

/// Whether `text` holds a line break (U+000A to U+000D, U+0085, U+2028, U+2029).
bool containsLineBreak(QStringView text);

/// The stroke that inserting `text` makes, or none when it is not a keystroke. Any non-empty
/// text committed by an input method is one (`composed`); otherwise only text of fewer than five
/// user-perceived characters (grapheme clusters) is, so pastes and dictation make no sound. A
/// line break of at most two characters is a carriage return, a single space a space, anything
/// else a key.
std::optional<StrokeKind> forInsertion(QStringView text, bool composed);

} // namespace Stroke
