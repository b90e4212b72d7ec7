#pragma once

#include <QMetaType>

/// The tag the Markdown paper styler puts on the three characters of a task checkbox
/// (`InkAttribute::taskCheckbox`): which character toggles between a blank and "x", counted from
/// the start of the box's block so that an edit above leaves the tag as it was, and whether the
/// box is checked. The text view toggles it on a click.
struct MarkdownTaskCheckboxTag {
    int toggleOffset = 0;
    int toggleLength = 0;
    bool checked = false;

    friend bool operator==(const MarkdownTaskCheckboxTag &, const MarkdownTaskCheckboxTag &) = default;
};

Q_DECLARE_METATYPE(MarkdownTaskCheckboxTag)
