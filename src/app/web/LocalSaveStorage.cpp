/*
 * Keeps saved files as keys of a KeyValueStore, with each operation built from whole-value Get,
 * Set and Remove calls. Whole-file writes and the probe update the refused flag, while appends,
 * moves and kept copies leave it alone. Moving a file and rotating a log store the copy under its
 * new key first, so a refused write leaves the old key intact.
 */
#include "app/web/LocalSaveStorage.h"

#include <algorithm>
#include <cerrno>

#include "engine/Log.h"
#include "engine/ServiceFiles.h"

namespace {

const char* const kRefused = "the browser's storage refuses it (it may be full)";

}  // namespace

std::string LocalSaveStorage::KeyOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // "a/b/prefs.json" and "prefs.json" both give "knitshop/prefs.json", so files that differ only
    // by directory share a key.
    return kKeyPrefix + (slash == std::string::npos ? path : path.substr(slash + 1));
}

int LocalSaveStorage::Read(const std::string& path, std::string* text) {
    return store.Get(KeyOf(path), text) ? 0 : ENOENT;
}

WriteOutcome LocalSaveStorage::Write(const std::string& path, std::string text) {
    WriteOutcome outcome;
    refused = !store.Set(KeyOf(path), text);
    if (refused) {
        outcome.failure = ReplaceFailure::TempFile;
        outcome.error = std::string("writing ") + path + ": " + kRefused;
    }
    return outcome;
}

void LocalSaveStorage::WriteSoon(const std::string& path, std::string& text) {
    // The caller keeps its buffer: the store copies it.
    const WriteOutcome outcome = Write(path, text);
    if (outcome.landed()) {
        // An accepted write rearms the log message, so a run of refusals is logged once.
        soonFailureLogged = false;
    } else if (!soonFailureLogged) {
        soonFailureLogged = true;
        LogError(outcome.error + "; the game goes on from memory and saves again later");
    }
}

bool LocalSaveStorage::Probe() {
    const std::string key = KeyOf(".probe");
    refused = !store.Set(key, "1");
    if (!refused) store.Remove(key);
    return !refused;
}

bool LocalSaveStorage::Append(const std::string& path, const std::string& line, size_t rotateBytes,
                              std::string* error) {
    // A rotateBytes of 0 gives 196608, 50000 stays 50000, and 500000 is cut to 196608.
    const size_t limit = rotateBytes == 0 ? kLogLimit : std::min(rotateBytes, kLogLimit);
    const std::string key = KeyOf(path);
    std::string text;
    store.Get(key, &text);
    // An empty log never rotates, so a single line over the limit cannot replace the older half
    // with nothing.
    if (!text.empty() && text.size() + line.size() > limit) {
        // If the rotated copy is refused, text stays whole and the line is still appended to it;
        // error may then be set although the result is true.
        if (store.Set(KeyOf(RotatedFileName(path)), text)) {
            text.clear();
        } else if (error) {
            *error = std::string("rotating ") + path + ": " + kRefused;
        }
    }
    if (!store.Set(key, text + line)) {
        if (error) *error = std::string("appending to ") + path + ": " + kRefused;
        return false;
    }
    return true;
}

std::string LocalSaveStorage::FreeCorruptName(const std::string& path) const {
    const std::string base = CorruptFileName(path);
    std::string name = base, ignored;
    // Tries base, then base-1, base-2 and so on until a name has no key.
    for (int n = 1; store.Get(KeyOf(name), &ignored); ++n) name = base + "-" + std::to_string(n);
    return name;
}

std::string LocalSaveStorage::MoveAside(const std::string& path, std::string* error, std::string* tried) {
    const std::string aside = FreeCorruptName(path);
    std::string text;
    if (!store.Get(KeyOf(path), &text)) {
        if (error) *error = "there is nothing stored under that name";
        if (tried) *tried = aside;
        return "";
    }
    if (!store.Set(KeyOf(aside), text)) {
        if (error) *error = kRefused;
        if (tried) *tried = aside;
        return "";
    }
    store.Remove(KeyOf(path));
    return aside;
}

std::string LocalSaveStorage::KeepCopy(const std::string& path, const std::string& text) {
    const std::string copy = FreeCorruptName(path);
    return store.Set(KeyOf(copy), text) ? copy : "";
}
