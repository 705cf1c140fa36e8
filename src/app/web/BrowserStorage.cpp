/*
 * Keeps a directory of files mirrored in a key-value store, one key per file. Restore fills the
 * directory from the store and ends with a Flush; a Flush rotates long logs, copies changed files
 * and then removes the keys of files that are gone. The map seen links the passes: it holds each
 * file's state when the store last took it.
 */
#include "app/web/BrowserStorage.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <set>

#include "engine/DataDir.h"
#include "engine/Log.h"
#include "engine/ServiceFiles.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

BrowserStorage::BrowserStorage(KeyValueStore& store, std::string directory)
    : store(store), dir(std::move(directory)) {}

void BrowserStorage::Restore() {
    std::string problem;
    if (!EnsureDirectory(dir, &problem)) {
        LogError("cannot make the page's data directory " + dir + ": " + problem);
        return;
    }
    const std::string prefix = kKeyPrefix;
    for (const std::string& key : store.Keys()) {
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string name = key.substr(prefix.size());
        // A key is a file of the directory itself: nothing may climb out of it.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") continue;
        std::string text;
        if (!store.Get(key, &text)) continue;
        std::string error;
        if (!WriteFileAtomically(ServiceFilePath(dir, name), text, &error))
            LogError("cannot restore " + name + " from the browser's storage: " + error);
    }
    // What was just written is what the store holds: the first Flush has nothing to copy.
    Flush();
}

// The names are gathered in full before they are returned, so RotateLogs renames files only after
// the directory is closed.
std::vector<std::string> BrowserStorage::FileNames() const {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    while (dirent* entry = ::readdir(d)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        if (::stat(ServiceFilePath(dir, name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(d);
    return names;
}

void BrowserStorage::RotateLogs() {
    for (const std::string& name : FileNames()) {
        if (!EndsWith(name, ".jsonl")) continue;
        const std::string path = ServiceFilePath(dir, name);
        struct stat st;
        // A log of 196608 bytes stays, one of 196609 is renamed, replacing an earlier ".1" file.
        // The new name no longer ends in ".jsonl", so it is not rotated again.
        if (::stat(path.c_str(), &st) != 0 || static_cast<size_t>(st.st_size) <= kLogLimit) continue;
        if (std::rename(path.c_str(), (path + ".1").c_str()) != 0)
            LogWarning("cannot rotate " + path + "; it is kept as it is");
    }
}

bool BrowserStorage::Flush() {
    // Rotating before the listing lets this same pass store the ".1" file and drop the key of the
    // name that went.
    RotateLogs();
    bool complete = true;
    std::set<std::string> present;
    for (const std::string& name : FileNames()) {
        // A temporary file of a save in progress is not a file of the game.
        if (name.find(".tmp-") != std::string::npos) continue;
        // Noted before the file is opened, so a file that cannot be read this time keeps its
        // stored key.
        present.insert(name);
        const std::string path = ServiceFilePath(dir, name);
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) continue;
        Seen now{static_cast<uint64_t>(st.st_ino), static_cast<int64_t>(st.st_size),
                 static_cast<int64_t>(st.st_mtime), false};
        // A new name gets a default entry with stored false, so it cannot pass for an unchanged
        // file.
        Seen& before = seen[name];
        if (before.stored && before.inode == now.inode && before.size == now.size &&
            before.modified == now.modified)
            continue;
        std::string text;
        if (ReadServiceFile(path, &text) != 0) continue;
        if (!store.Set(kKeyPrefix + name, text)) {
            complete = false;
            if (!failureLogged) {
                failureLogged = true;
                LogError("the browser's storage refuses " + name +
                         " (it may be full): progress is kept while the page is open and saved again later");
            }
            // Makes the next call try again even if the file has not changed by then.
            before.stored = false;
            continue;
        }
        now.stored = true;
        before = now;
    }
    for (auto it = seen.begin(); it != seen.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        // Only names in seen get here, so a key that Restore could not write out as a file is
        // kept.
        store.Remove(kKeyPrefix + it->first);
        it = seen.erase(it);
    }
    if (complete && failureLogged) {
        failureLogged = false;
        LogInfo("the browser's storage keeps the game's files again");
    }
    return complete;
}
