#include "startup/application.h"

// Hands the arguments to RunQuillora and returns its result as the exit code.
int main(int argc, char **argv)
{
    return RunQuillora(argc, argv);
}
