/*
 * Passes the arguments and standard streams to RunCommandLine, whose result becomes the exit
 * status.
 */
#include <iostream>

#include "platform/app/CommandLine.h"

int main(int argc, char** argv) {
    return RunCommandLine(argc, argv, std::cin, std::cout, std::cerr);
}
