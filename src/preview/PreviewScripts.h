#pragma once

#include <QString>

/// The small scripts the preview runs in its page: following the editor's scroll position,
/// revealing a heading, and keeping link clicks from moving the page. They run in the
/// application's own script world, so they work although the page's scripts are switched off.
class PreviewScripts {
public:
    /// `fraction` limited to 0...1 (below 0 or not a number gives 0), in the shortest decimal that
    /// reads back as the same double, always with a fraction part or an exponent: "0.0", "0.5",
    /// "1.0", "0.3333333333333333", "1e-05".
    static QString formatFraction(double fraction);

    /// Scrolls the page to `fraction` of its scrollable height.
    static QString scroll(double fraction);

    /// Scrolls the element whose id is `slug` to the top of the view; does nothing when no element
    /// carries it.
    static QString anchor(const QString &slug);

    /// `text` as the body of a single-quoted script string.
    static QString escapeSingleQuoted(const QString &text);

    /// Installed before the page's own content: cancels clicks on links that would stay inside
    /// the page or leave it for anything but a web or mail address. The engine moves to such
    /// targets (fragments, "about:" pages) without asking the page first; web and mail links go
    /// on to the navigation policy, which hands them to the desktop.
    static QString linkGuard();

    /// Run before a page goes on paper: links that lead neither to the web, to mail nor within
    /// the page lose their target, so a PDF does not carry the page's private address.
    static QString paperLinks();
};
