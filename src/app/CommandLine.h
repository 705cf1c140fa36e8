#pragma once
// The knitshop command line:
//   knitshop                      the game in a window (when this build has one)
//   knitshop sim [options]        the game headless, driven by a script (see SimRunner.h)
//   knitshop content --json       the level content tables as one JSON object
//   knitshop content --sheet F    a contact sheet of the item patterns as a PNG file
//   knitshop report [options]     a page of charts from the analytics log (see ReportCommand.h)
//   knitshop --help, --version
// A bad command line prints the usage on standard error and exits with 2.
#include <iosfwd>

int RunCommandLine(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
