/*
 * Hands the command line to MainBlock and returns its result as the exit code.
 */
#include "app/MainBlock.h"

int main(int argc, char** argv)
{
    return tcr::MainBlock(argc, argv);
}
