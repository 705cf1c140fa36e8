/*
 * Passes the arguments and standard streams to RunCommandLine, returning its result.
 */
#include <iostream>

#include "app/CommandLine.h"

int main(int argc, char** argv) {
    return RunCommandLine(argc, argv, std::cin, std::cout, std::cerr);
}
