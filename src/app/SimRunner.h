#pragma once
// `knitshop sim`: the game scene without a window, run frame by frame at a fixed step and driven by
// a script of commands, one per line (see SimCommand.h). Every bus event (with trace), service
// output, log line and dump is written as one JSON object per line.
//
// The runner is a library so that tests can drive it in-process with string streams; the app's
// main only parses the command line and hands the streams over.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

class Scene;

struct SimOptions {
    /// Seeds Random before the scene is built.
    uint64_t seed = 1;
    /// Where the preference store and the services' files live; unset = the user's data directory.
    std::optional<std::string> dataDir;
    /// Print every bus event as it is raised.
    bool trace = false;
    /// Read the commands from this file; unset = from the input stream given to RunSim.
    std::optional<std::string> scriptPath;
    /// Let the play bot play this many levels instead of a script.
    std::optional<int> autoplayLevels;
    /// The bot's chance of a wrong ball per stitch run.
    double mistakes = 0.0;
    /// The window build's screenshot run: called after every frame (to draw it), and once when the
    /// script has ended without an error, before what the game saves on quit is saved (to keep the
    /// last picture). Empty for the headless runner.
    std::function<void(Scene&)> afterFrame;
    std::function<void(Scene&)> atEnd;
};

/// Exit statuses of the runner.
enum SimExit : int { kSimOk = 0, kSimInternal = 1, kSimBadInput = 2, kSimUntilTimeout = 3 };

/// Runs the game as the options say, reading commands from `commands` unless a script file is given,
/// writing JSON lines to `out` (flushed after every command) and messages for people to `err`.
/// Returns the process exit status (SimExit).
int RunSim(const SimOptions& options, std::istream& commands, std::ostream& out, std::ostream& err);
