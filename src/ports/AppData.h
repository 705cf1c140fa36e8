#pragma once
// The data directory the game runs with: the preference store, the analytics log and the pending
// reminders live there. The app chooses it at start (the user's data directory, or the headless
// runner's --data-dir) before the scene is built; services read it when they open their files.
//
// One running game holds its data directory at a time: taking it locks it (an exclusive lock on
// the directory itself, released when the process ends or takes another one), so that a second
// game on the same save is refused instead of losing progress to the first one's saves. Only the
// holder clears what killed writes left behind.
#include <string>

/// The directory in use, "" while the game runs without one (nothing is kept between runs).
const std::string& AppDataDir();

enum class DataDirStatus {
    Ready,     ///< the directory is the game's: created if missing, locked, the store opened in it
    Unusable,  ///< it could not be created or opened (*error says why)
    InUse,     ///< another running game holds it (*error says so, for the player)
};

/// Makes dir the data directory: creates it if missing, locks it, removes stale temporary files,
/// opens the preference store in it and installs the local service ports with their files there
/// (Services.h). An empty dir means running without one (Ready). Otherwise, on failure the reason
/// goes to *error (when not null); the game then runs without a data directory and the store is
/// left unopened (values in memory only). A directory held before is let go.
DataDirStatus TakeDataDir(const std::string& dir, std::string* error);

/// Makes dir (not empty) the data directory of a game whose SaveStorage is no file system (the page's, in the
/// browser's storage, installed before): there is nothing to create, lock or clear, so it only opens
/// the preference store and installs the local service ports with their files there. A directory
/// held before is let go.
void TakeStoredDataDir(const std::string& dir);

/// TakeDataDir that only tells whether the directory is ready.
bool UseDataDir(const std::string& dir, std::string* error);
