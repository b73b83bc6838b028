/*
 * Entry point only: all start-up work happens in runKelo, and its result is the exit code.
 */
#include "app/AppRuntime.h"

int main(int argc, char *argv[])
{
    return kelo::app::runKelo(argc, argv);
}
