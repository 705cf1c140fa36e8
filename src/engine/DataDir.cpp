/*
 * Picks the per-user directory for the game's files from the environment and creates directories
 * on request. DefaultDataDir only computes a path: the first variable holding an absolute path
 * wins, and an empty result means neither did. EnsureDirectory is the step that changes the disk,
 * so it has to succeed on the chosen path before a file can be created there. Both hand their
 * reasons back as text through pointers that may be null.
 */
#include "engine/DataDir.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// An absolute path from the environment with trailing slashes removed, or "" when unusable.
std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return "";
    std::string path(value);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// AbsoluteEnv leaves a lone "/" as it is, so the root joined with "knitshop" gives "/knitshop",
// not "//knitshop".
std::string JoinPath(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// stat follows symbolic links, so a link to a directory counts as a directory.
bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string DefaultDataDir(std::string* problem) {
    std::string xdg = AbsoluteEnv("XDG_DATA_HOME");
    if (!xdg.empty()) return JoinPath(xdg, "knitshop");
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty()) return JoinPath(home, ".local/share/knitshop");
    if (problem) {
        // Say what each variable holds: a relative HOME is a different mistake from a missing one.
        auto describe = [](const char* name) -> std::string {
            const char* value = std::getenv(name);
            if (!value) return "";
            if (!value[0]) return std::string(name) + " is empty";
            std::string shown(value);
            if (shown.size() > 80) shown = shown.substr(0, 80) + "...";
            // Control characters become '?' so that the message stays on one line; bytes from 0x80
            // up pass through.
            for (char& c : shown)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
            return std::string(name) + " is the relative path \"" + shown + "\"";
        };
        std::string xdgText = describe("XDG_DATA_HOME");
        std::string homeText = describe("HOME");
        if (xdgText.empty() && homeText.empty()) {
            *problem = "neither XDG_DATA_HOME nor HOME is set";
        } else {
            if (homeText.empty()) homeText = "HOME is not set";
            *problem = (xdgText.empty() ? "" : xdgText + " and ") + homeText +
                       " (the data directory needs an absolute path)";
        }
    }
    return "";
}

std::string PrefsFilePath(const std::string& dataDir) {
    return JoinPath(dataDir, "prefs.json");
}

bool EnsureDirectory(const std::string& path, std::string* error) {
    if (path.empty()) {
        if (error) *error = "empty directory path";
        return false;
    }
    if (IsDirectory(path)) return true;
    // Create every prefix in turn; one that already exists as a directory is fine.
    size_t pos = 0;
    // For "/a/b" the passes try "/a", then "/a/b": searching from pos + 1 skips the leading slash,
    // and npos makes substr take the whole path and ends the loop.
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        std::string prefix = path.substr(0, pos);
        if (prefix.empty() || prefix == "/") continue;
        if (::mkdir(prefix.c_str(), 0700) == 0) continue;
        // Saved first, because the stat inside IsDirectory may overwrite errno.
        int err = errno;
        if (err == EEXIST && IsDirectory(prefix)) continue;
        if (error) {
            *error =
                "cannot create directory " + prefix + ": " +
                (err == EEXIST ? std::string("a file of that name exists") : std::string(std::strerror(err)));
        }
        return false;
    }
    return true;
}
