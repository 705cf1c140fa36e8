#pragma once
// The window build (desktop: GLFW + OpenGL; web: emscripten): the app builds the game and hands it
// to the build's backend (Backend.h), and the app's main calls RunWindow when the build has one.
//
// Before calling it the app has chosen the data directory and opened the preference store in it
// (AppData.h) and seeded Random. RunWindow builds the game scene (BuildGameScene), lets the backend
// run it frame by frame (Frame, FrameLoop.h) and returns when the window closes; the app then
// saves what the game saves on quit (Prefs().SaveIfDirty()).
#include <cstdint>
#include <string>

struct WindowOptions {
    /// The data directory in use ("" when running without one); also AppDataDir().
    std::string dataDir;
    /// The window's size at start, in screen units (it stays resizable).
    int width = 540;
    int height = 960;
    /// With a screenshot path the window plays a sim script (the file at scriptPath, else one second
    /// of the game) as `knitshop sim` does, with its output, seed and data directory (dataDir, "" for the
    /// user's), drawing it as it goes; at its end it saves the last frame there as a PNG and closes.
    /// The app then leaves the data directory and the seed to that run.
    std::string screenshotPath;
    std::string scriptPath;
    uint64_t seed = 1;
    /// A few words for the player ("" for none): that this window keeps no progress ("Save in use"
    /// when another game holds the save). Shown on the HUD (BuildNotice) and marked in the title.
    std::string notice;
};

/// Runs the game in a window until it is closed. Returns the process exit status (0 on success,
/// 1 when the build has no window or no window or GL context could be made, with a message logged).
int RunWindow(const WindowOptions& options);
