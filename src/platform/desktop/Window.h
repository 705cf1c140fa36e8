#pragma once
// The desktop window: the game in a resizable portrait window, the mouse as the finger.
// The app's main() calls RunWindow when knitshop is started without a subcommand.
#include <cstdint>
#include <string>

struct WindowOptions {
    /// Where the preference store lives; "" takes the user's data directory.
    std::string dataDir;
    uint64_t seed = 1;
    /// With a screenshot path the window plays the script (sim commands, one per line; none: one
    /// second of the game), saves the last frame as a PNG and closes.
    std::string screenshotPath;
    std::string scriptPath;
    int width = 540;
    int height = 960;
};

/// Opens the window and plays until it is closed. Returns the process exit status: 0 after a normal
/// close, 1 when no window could be opened (no display, no GLES 3 context) or a screenshot failed.
int RunWindow(const WindowOptions& options);
