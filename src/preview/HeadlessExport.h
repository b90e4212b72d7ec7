#pragma once

#include <QString>
#include <QStringList>

/// Export from the command line, for scripts and tests, without a window:
///
///     wendle --export html|pdf|rtf FILE.md -o OUT [--dark]
///
/// The page is light unless `--dark` is given. Success exits with 0; anything else exits
/// non-zero with a one-line reason on standard error.
class HeadlessExport {
public:
    struct Result {
        int exitCode = 0;
        QString error; ///< the reason, without the program name; empty on success
    };

    /// Whether the program's arguments ask for an export.
    static bool isRequested(int argc, char **argv);

    /// The whole program for an export: call it from `main()` before any QApplication exists.
    /// Runs offscreen unless a platform is set explicitly.
    static int main(int argc, char **argv);

    /// Runs one export in the running application; `arguments` exclude the program name.
    static Result run(const QStringList &arguments);
};
