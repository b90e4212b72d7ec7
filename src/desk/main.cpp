// Writes the classic paper's grain tile: wendle-paper-grain OUT.png
#include "PaperGrain.h"

#include <QImageWriter>

#include <cstdio>

int main(int argc, char **argv)
{
    // Exactly one argument, the output path, is required; a wrong count exits with 2, which keeps
    // it apart from a failed write's 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: wendle-paper-grain OUT.png\n");
        return 2;
    }
    // The format is given as PNG, so the path's suffix does not choose it.
    QImageWriter writer(QString::fromLocal8Bit(argv[1]), "png");
    if (!writer.write(PaperGrain::generate())) {
        std::fprintf(stderr, "wendle-paper-grain: %s\n", qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
