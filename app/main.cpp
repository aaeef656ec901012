/*
 * Hands the process arguments to the command runner and returns its exit code.
 */
#include "app/Commands.h"

int main(int argc, char** argv) {
    return hf::app::runCommandLine(argc, argv);
}
