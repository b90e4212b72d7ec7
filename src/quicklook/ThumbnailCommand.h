#pragma once

/// `wendle-quicklook --thumbnail SIZE FILE OUT.png`: the picture of the top of a Markdown file's
/// page for file managers, written as a PNG whose longer side is SIZE pixels. It runs the web
/// engine offscreen without a display; only this command starts it, so writing the page to
/// standard output stays as quick as before.
class ThumbnailCommand {
public:
    /// Whether the program's arguments ask for a thumbnail.
    static bool isRequested(int argc, char **argv);
    /// The whole program for a thumbnail; call it before any application object exists. Exits
    /// with 0, or with 1 (2 for wrong arguments) and a one-line reason on standard error.
    static int run(int argc, char **argv);
};
