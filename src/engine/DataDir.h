#pragma once
// Where the game keeps its files on desktop and web: the XDG data directory of the user.
#include <string>

/// $XDG_DATA_HOME/knitshop when XDG_DATA_HOME is set to an absolute path, else
/// $HOME/.local/share/knitshop when HOME is absolute. A relative or empty XDG_DATA_HOME is ignored,
/// as the XDG base-directory rules require. Returns "" when neither gives an absolute path; the
/// caller then runs without a data directory, and *problem (when not null) says why, e.g.
/// "neither XDG_DATA_HOME nor HOME is set" or "HOME is the relative path \"home\" ...".
std::string DefaultDataDir(std::string* problem = nullptr);

/// The preference file inside a data directory: <dataDir>/prefs.json.
std::string PrefsFilePath(const std::string& dataDir);

/// Creates the directory and any missing parents (mode 0700, as for XDG directories). True when the
/// directory exists afterwards; otherwise false with a reason in *error (when error is not null).
bool EnsureDirectory(const std::string& path, std::string* error);
