#pragma once

class PreviewPages;
class QWebEngineProfile;

/// The web engine set-up shared by the preview panes, the exports and the thumbnailer: one
/// private, off-the-record profile that serves our pages from the page scheme and blocks every
/// other request. Nothing of the engine starts until a pane or an export first needs it, so
/// windows that only edit never pay for it.
class PreviewEngine {
public:
    static constexpr const char *pageScheme = "wendle-page";

    /// Call in `main()` before the QApplication is created: registers the page scheme and, when
    /// running as root (where the engine's sandbox cannot start), turns the sandbox off.
    static void prepare();

    /// The shared profile, created on first use. Main thread only.
    static QWebEngineProfile *profile();
    /// The pages served to that profile.
    static PreviewPages *pages();
};
