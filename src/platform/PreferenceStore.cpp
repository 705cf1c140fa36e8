/*
 * Holds int and string preferences in memory and persists them as one JSON object. Open resets the
 * store and loads a file; setters and deletions change memory and raise dirty, and reach the disk
 * only through Save or SaveIfDirty. Entries of other kinds are carried as raw text in
 * foreignEntries and written back, so a save does not lose them. An unusable file is moved aside;
 * if that fails, saveBlocked stops Save from overwriting it until the next Open.
 */
#include "platform/PreferenceStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/ServiceFiles.h"

namespace {

using nlohmann::json;

std::string ErrnoText(int err) {
    return std::strerror(err);
}

// Beyond the byte pattern this checks the decoded code point, so overlong forms, surrogates and
// values above 0x10FFFF are refused.
bool IsValidUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        unsigned int cp;
        // The lead byte gives the length and the first payload bits. For 0xC3 0xA9 that is length
        // 2 and 0x03, and the loop below makes (0x03 << 6) | 0x29 = 0xE9.
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the string fails here, before the loop could read past
        // it.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong example: 0xC0 0x80 decodes to 0, which is below 0x80 and so needed only one
        // byte.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// Only warns: the text stays usable in memory, and the replacement happens when Save dumps it.
void WarnIfNotUtf8(const std::string& key, const std::string& what, const std::string& text) {
    if (!IsValidUtf8(text))
        LogWarning("preferences: the " + what + " of key \"" + key +
                   "\" is not valid UTF-8; the file will hold replacement characters in its place");
}

// Removes temporary files that a save killed before its rename left next to the file.
void RemoveStaleTemps(const std::string& file) {
    std::string dirPath = ParentDir(file);
    std::string prefix = TempFilePrefix(file);
    DIR* dir = ::opendir(dirPath.c_str());
    if (!dir) return;
    // Names are gathered first and deleted after the directory is closed, so it does not change
    // while being read.
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) == 0) stale.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : stale) {
        std::string full = dirPath + "/" + name;
        if (::unlink(full.c_str()) == 0)
            LogInfo("preferences: removed " + full + " left by an interrupted save");
    }
}

// Arrays and objects deeper than this are not kept for writing back (dumping them recurses).
constexpr int kMaxKeptDepth = 100;

// Nesting depth of a value (0 for a scalar), counted without recursion.
int NestingDepth(const json& value) {
    // The stack pairs each node with the number of containers around it. For [[1]] the outer array
    // gives 1, the inner 2, and the scalar adds nothing, so the result is 2.
    int deepest = 0;
    std::vector<std::pair<const json*, int>> stack{{&value, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (!node->is_structured()) continue;
        ++depth;
        if (depth > deepest) deepest = depth;
        // Stops at the first level past the limit, so a result above kMaxKeptDepth means too deep,
        // not the true depth.
        if (deepest > kMaxKeptDepth) break;
        for (const json& child : *node) stack.push_back({&child, depth});
    }
    return deepest;
}

}  // namespace

void PreferenceStore::Open(const std::string& filePath) {
    // Pending changes are not written here; a caller that wants to keep them must save before
    // opening another file.
    if (dirty)
        LogWarning("preferences: opening " + filePath + " drops unsaved changes" +
                   (path.empty() ? std::string() : " of " + path));
    values.clear();
    foreignEntries.clear();
    dirty = false;
    // The block concerned the previous file. It has to be cleared before Load, which may set it
    // again for the new one.
    saveBlocked = false;
    path = filePath;
    // No path: the store keeps values in memory only (and has no directory to tidy).
    if (path.empty()) return;
    RemoveStaleTemps(path);
    Load();
}

void PreferenceStore::Load() {
    std::string text;
    int err = ReadServiceFile(path, &text);
    if (err == ENOENT || err == ENOTDIR) return;  // no file yet (or no directory): start empty
    if (err != 0) {
        MoveAside("unreadable (" + ErrnoText(err) + ")");
        return;
    }
    json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        MoveAside("not valid JSON");
        return;
    }
    if (!root.is_object()) {
        MoveAside(std::string("not a JSON object at the top level (it holds ") + root.type_name() + ")");
        return;
    }
    std::vector<std::string> tooDeep;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const json& v = it.value();
        if (v.is_string()) {
            values.emplace(it.key(), v.get_ref<const std::string&>());
            continue;
        }
        if (v.is_number_integer()) {
            // The parser stores non-negative integers as unsigned, so each kind is compared in its
            // own type before narrowing. 3000000000 exceeds INT_MAX and falls through to be kept
            // as a foreign entry instead of wrapping.
            bool inRange = v.is_number_unsigned()
                               ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)
                               : v.get<std::int64_t>() >= INT_MIN && v.get<std::int64_t>() <= INT_MAX;
            if (inRange) {
                values.emplace(it.key(), static_cast<int>(v.get<std::int64_t>()));
                continue;
            }
        }
        if (NestingDepth(v) > kMaxKeptDepth) {
            // Writing such a value back would recurse too deeply; keep the whole file as it was instead.
            tooDeep.push_back(it.key());
            continue;
        }
        std::string raw = v.dump(-1, ' ', false, json::error_handler_t::replace);
        // Only the logged text is shortened; raw is stored whole for writing back.
        std::string shown = raw.size() > 80 ? raw.substr(0, 80) + "..." : raw;
        LogWarning("preferences: " + path + ": key \"" + it.key() + "\" holds " + shown +
                   ", which is neither an int nor a string; the game ignores it");
        foreignEntries.emplace(it.key(), std::move(raw));
    }
    if (!tooDeep.empty()) {
        std::string keys;
        for (const std::string& key : tooDeep) keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
        // Copies the text already read instead of moving the file, because the remaining keys are
        // in use and the file stays in place.
        std::string kept = KeepCopy(text);
        if (!kept.empty()) {
            LogWarning("preferences: " + path + ": " + keys +
                       " nested too deeply to keep; the game ignores them, the next save drops them, and the "
                       "file as it was is kept as " +
                       kept);
        } else {
            saveBlocked = true;
            LogError("preferences: " + path + ": " + keys +
                     " nested too deeply to keep, and no copy of the file could be made; saving is off so "
                     "that the file stays as it is");
        }
    }
}

// Tries the base name, then the suffixes -1 to -999, and returns the name used, or an empty string
// on failure.
std::string PreferenceStore::KeepCopy(const std::string& text) const {
    std::string base = CorruptFileName(path);
    for (int n = 0; n < 1000; ++n) {
        std::string kept = n == 0 ? base : base + "-" + std::to_string(n);
        // O_EXCL refuses an existing name, so an earlier copy is not overwritten. Only that
        // refusal moves on to the next number; other errors give up.
        int fd = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return "";
        }
        bool ok = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
        // close comes first in the expression so that the descriptor is released even after a
        // failed write, and its own error also counts as failure.
        ok = ::close(fd) == 0 && ok;
        if (ok) return kept;
        ::unlink(kept.c_str());
        return "";
    }
    return "";
}

void PreferenceStore::MoveAside(const std::string& reason) {
    std::string why, tried;
    std::string kept = MoveFileAside(path, &why, &tried);
    if (!kept.empty()) {
        LogWarning("preferences: " + path + " is " + reason + "; kept it as " + kept +
                   " and starting from defaults");
        return;
    }
    // The file is still at path, and a save would replace it with little more than defaults.
    saveBlocked = true;
    LogError("preferences: " + path + " is " + reason + " and could not be moved to " + tried + " (" + why +
             "); starting from defaults and leaving the file untouched (saving is off)");
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    // A key that holds a string yields the default; there is no conversion between the two types.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void PreferenceStore::Store(const std::string& key, Value value) {
    // Setting a key takes it over from the foreign entries. Left there, the old value would
    // overwrite the new one, since Save merges foreign entries last.
    if (foreignEntries.erase(key) > 0) dirty = true;
    auto it = values.find(key);
    if (it == values.end()) {
        WarnIfNotUtf8(key, "name", key);
        values.emplace(key, std::move(value));
        dirty = true;
    } else if (it->second != value) {
        // Reached only when the value or its type differs, so storing an equal value leaves dirty
        // alone, while changing 1 to "1" counts as a change.
        it->second = std::move(value);
        dirty = true;
    }
}

void PreferenceStore::SetInt(const std::string& key, int value) {
    Store(key, value);
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    WarnIfNotUtf8(key, "value", value);
    Store(key, value);
}

// Foreign entries do not count, in line with the getters, which do not see them either.
bool PreferenceStore::HasKey(const std::string& key) const {
    return values.count(key) > 0;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    if (values.erase(key) > 0) dirty = true;
    // Without this, the next save would write the foreign entry back.
    if (foreignEntries.erase(key) > 0) dirty = true;
}

void PreferenceStore::DeleteAll() {
    // Has to be tested before the maps are cleared; emptying an empty store is no change.
    if (!values.empty() || !foreignEntries.empty()) dirty = true;
    values.clear();
    foreignEntries.clear();
}

json PreferenceStore::ToJson() const {
    json out = json::object();
    for (const auto& [key, value] : values) {
        // Relies on a value being either int or string; std::get would throw on a third type.
        if (const int* i = std::get_if<int>(&value))
            out[key] = *i;
        else
            out[key] = std::get<std::string>(value);
    }
    return out;
}

// Returns true only when the file was replaced and synced. A failure leaves dirty as it was, so
// SaveIfDirty tries again while changes are pending.
bool PreferenceStore::Save() {
    if (path.empty()) {
        LogError("preferences: cannot save, no file was opened; the values stay in memory");
        return false;
    }
    if (saveBlocked) {
        LogError("preferences: not saving over " + path +
                 ", which could not be read nor moved aside; the values stay in memory");
        return false;
    }
    json root = ToJson();
    // Turns the raw text back into JSON so that it is written as the value it was, not as a quoted
    // string.
    for (const auto& [key, raw] : foreignEntries) {
        json v = json::parse(raw, nullptr, false);
        if (!v.is_discarded()) root[key] = std::move(v);
    }
    std::string text = root.dump(2, ' ', false, json::error_handler_t::replace);
    text += '\n';

    std::string error;
    switch (ReplaceFile(path, text, &error)) {
        case ReplaceFailure::None:
            break;
        case ReplaceFailure::Directory:
            LogError("preferences: cannot save " + path + ": " + error);
            return false;
        case ReplaceFailure::TempFile:
            LogError("preferences: cannot save " + path + ": " + error +
                     "; the old file is unchanged and the values stay in memory");
            return false;
        // The new content is in place, but without the directory sync it might not survive a power
        // loss, so dirty is not cleared.
        case ReplaceFailure::DirectorySync:
            LogError("preferences: saved " + path + " but could not sync its directory: " + error);
            return false;
    }
    dirty = false;
    return true;
}

bool PreferenceStore::SaveIfDirty() {
    // Nothing to write counts as success, even with no file open or saving blocked.
    return dirty ? Save() : true;
}

PreferenceStore& Prefs() {
    // One store for the whole process, created on first use; until Open gives it a path, Save
    // fails.
    static PreferenceStore store;
    return store;
}
