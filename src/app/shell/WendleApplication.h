#pragma once

/// The program: `wendle [FILE…]`. Prints help and the version without a display; otherwise
/// hands the files to a running Wendle when there is one, or starts the application: fonts,
/// preferences and appearance, the document controller, the main menu, the drafts of a session
/// that ended without saving them, the files, and an untitled document when nothing opened.
class WendleApplication {
public:
    static int main(int argc, char **argv);
};
