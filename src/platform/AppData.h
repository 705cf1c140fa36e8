#pragma once
// The data directory the game runs with: the preference store, the analytics log and the pending
// reminders live there. The app chooses it at start (the user's data directory, or the headless
// runner's --data-dir) before the scene is built; services read it when they open their files.
#include <string>

/// The directory in use, "" while the game runs without one (nothing is kept between runs).
const std::string& AppDataDir();

/// Makes dir the data directory: creates it if missing, opens the preference store in it and installs
/// the local service ports with their files there (Services.h). An empty dir means running without one. On failure returns false with the reason in *error (when
/// not null); the game then runs without a data directory and the store is left unopened (values in
/// memory only).
bool UseDataDir(const std::string& dir, std::string* error);
