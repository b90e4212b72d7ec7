#pragma once

#include <QIcon>

/// The few toolbar pictures a document window needs, drawn in the palette's text colour so they
/// read on light and dark toolbars alike and need no icon theme.
class ToolbarIcons {
public:
    static QIcon outline();
    static QIcon writingFont();
    static QIcon settings();
    static QIcon chevronDown();
    /// The application's icon.
    static QIcon application();
};
