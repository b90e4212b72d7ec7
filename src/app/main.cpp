// Wendle's entry point.
#include "WendleApplication.h"

int main(int argc, char **argv)
{
    return WendleApplication::main(argc, argv);
}
