#pragma once

#include <optional>

/// Which panes a document window shows: the editor, the editor beside the rendered preview, or
/// the preview alone. Stored as its integer raw value.
enum class DocumentViewMode { edit = 0, split = 1, preview = 2 };

inline std::optional<DocumentViewMode> documentViewModeFromRaw(int raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<DocumentViewMode>(raw);
}
