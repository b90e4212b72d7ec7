// Wendle's entry point.
#include "shell/WendleApplication.h"

int main(int argc, char **argv)
{
    return WendleApplication::main(argc, argv);
}
