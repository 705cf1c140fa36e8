#include "engine/PreferenceStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/SaveStorage.h"
#include "engine/ServiceFiles.h"

namespace {

using nlohmann::json;

// Decodes each sequence to its code point, because the right bit patterns alone are not enough:
// overlong forms, surrogates and values past U+10FFFF are refused too. SerializeInto relies on
// this to choose its path. An empty string is valid.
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
        // A sequence cut off by the end of the string is invalid; this check also keeps the loop
        // below within the buffer.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Each length has a smallest code point. C0 AF, for example, decodes to 0x2F, which fits
        // in one byte, so it is refused as overlong.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

void WarnIfNotUtf8(const std::string& key, const std::string& what, const std::string& text) {
    if (!IsValidUtf8(text))
        LogWarning("preferences: the " + what + " of key \"" + key +
                   "\" is not valid UTF-8; the file will hold replacement characters in its place");
}

// The number a string of decimal digits (with an optional minus) spells, if it fits an int.
bool ParseDecimalInt(const std::string& text, int* out) {
    // A lone "-" is not skipped as a sign, so it fails the digit test below.
    size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    // Ten digits are enough for any int and keep v far from overflowing. The limit counts leading
    // zeros as well, so "00000000001" is refused.
    if (i == text.size() || text.size() - i > 10) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    if (text[0] == '-') v = -v;
    // Tested after the sign is applied, so "-2147483648" passes while "2147483648" does not.
    if (v < INT_MIN || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

// Shortens a value for a log line; the 40 counts bytes, not characters.
std::string Shown(const std::string& text) {
    return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

// Arrays and objects deeper than this are not kept for writing back (dumping them recurses).
constexpr int kMaxKeptDepth = 100;

// Nesting depth of a value (0 for a scalar), counted without recursion.
int NestingDepth(const json& value) {
    // The stack holds containers and scalars still to visit, each with the depth of its parent. An
    // empty array counts 1 and [[1]] counts 2. The walk stops once the limit is passed, so the
    // result is exact only up to kMaxKeptDepth.
    int deepest = 0;
    std::vector<std::pair<const json*, int>> stack{{&value, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (!node->is_structured()) continue;
        ++depth;
        if (depth > deepest) deepest = depth;
        if (deepest > kMaxKeptDepth) break;
        for (const json& child : *node) stack.push_back({&child, depth});
    }
    return deepest;
}

}  // namespace

void PreferenceStore::Open(const std::string& filePath) {
    if (dirty)
        LogWarning("preferences: opening " + filePath + " drops unsaved changes" +
                   (path.empty() ? std::string() : " of " + path));
    // What was handed to the writer lands before the file is read again (or another one is used).
    Storage().Flush();
    values.clear();
    foreignEntries.clear();
    dirty = false;
    changedSinceSoon = false;
    // A new file starts with a clean failure record, so its first failed save is logged at once
    // and not held back by the previous file's minute.
    failing = false;
    saveBlocked = false;
    fromFile.clear();
    kindWarned.clear();
    copyKept = false;
    path = filePath;
    // No path: the store keeps values in memory only.
    if (path.empty()) return;
    Load();
    // The first coin's save finds room for the text and what the first coins add to it.
    fileText.reserve(textSize + 1024);
}

// Sorts each entry one of three ways: usable values go to values, other kinds to foreignEntries as
// text, and those nested too deeply are only named in a warning. The early returns leave the store
// empty.
void PreferenceStore::Load() {
    std::string text;
    int err = Storage().Read(path, &text);
    textSize = text.size();
    // saveBlocked stays false here, so the first Save may create the file.
    if (err == ENOENT || err == ENOTDIR) return;  // no file yet (or no directory): start empty
    if (err != 0) {
        MoveAside(DescribeReadFailure(path, err));
        return;
    }
    // With exceptions off, a syntax error comes back as a discarded value.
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
            fromFile.insert(it.key());
            continue;
        }
        if (v.is_number_integer()) {
            // Unsigned numbers are compared as unsigned, since one above the int64 range would
            // turn negative if read as int64 and could slip past the test. 3000000000 fails here
            // and goes on to be kept as a foreign entry.
            bool inRange = v.is_number_unsigned()
                               ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)
                               : v.get<std::int64_t>() >= INT_MIN && v.get<std::int64_t>() <= INT_MAX;
            if (inRange) {
                values.emplace(it.key(), static_cast<int>(v.get<std::int64_t>()));
                fromFile.insert(it.key());
                continue;
            }
        }
        if (NestingDepth(v) > kMaxKeptDepth) {
            // Writing such a value back would recurse too deeply; keep the whole file as it was instead.
            tooDeep.push_back(it.key());
            continue;
        }
        // The whole text is kept for writing back; only the log line is cut to 80 bytes. The
        // replace handler keeps dump from throwing on invalid UTF-8.
        std::string raw = v.dump(-1, ' ', false, json::error_handler_t::replace);
        std::string shown = raw.size() > 80 ? raw.substr(0, 80) + "..." : raw;
        LogWarning("preferences: " + path + ": key \"" + it.key() + "\" holds " + shown +
                   ", which is neither an int nor a string; the game ignores it");
        foreignEntries.emplace(it.key(), std::move(raw));
    }
    if (!tooDeep.empty()) {
        std::string keys;
        for (const std::string& key : tooDeep) keys += (keys.empty() ? "\"" : ", \"") + key + "\"";
        // The next save would lose these entries, so it is allowed only if the file's full text
        // has been copied first.
        std::string kept = Storage().KeepCopy(path, text);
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

// Clears the way for a fresh file when the present one cannot be used. If the move succeeds, path
// is free for the next Save; if not, saveBlocked protects what is there.
void PreferenceStore::MoveAside(const std::string& reason) {
    std::string why, tried;
    std::string kept = Storage().MoveAside(path, &why, &tried);
    if (!kept.empty()) {
        LogWarning("preferences: " + path + " is " + reason + "; kept it as " + kept +
                   " and starting from defaults");
        return;
    }
    saveBlocked = true;
    LogError("preferences: " + path + " is " + reason + " and could not be moved to " + tried + " (" + why +
             "); starting from defaults and leaving the file untouched (saving is off)");
}

// Only a stored value of the wrong kind gets a warning; an absent key returns the default
// silently. The stored string is never converted in place, so the file keeps it until the key is
// set.
int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    const std::string& text = std::get<std::string>(it->second);
    int number = 0;
    if (ParseDecimalInt(text, &number)) {
        // Written by hand or by another tool: the number is what was meant.
        WarnKind(key,
                 "holds the string \"" + Shown(text) + "\" where a number belongs; reading it as " +
                     std::to_string(number),
                 false);
        return number;
    }
    WarnKind(key,
             "holds the string \"" + Shown(text) + "\" where a number belongs; the game reads " +
                 std::to_string(defaultValue) + " in its place",
             true);
    return defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    WarnKind(key,
             "holds the number " + std::to_string(std::get<int>(it->second)) +
                 " where a text belongs; the game reads \"" + Shown(defaultValue) + "\" in its place",
             true);
    return defaultValue;
}

void PreferenceStore::WarnKind(const std::string& key, const std::string& what, bool dropped) const {
    if (!kindWarned.insert(key).second) return;
    std::string line = "preferences: key \"" + key + "\" " + what;
    // A value the game cannot use is replaced by the game's next write of that key: keep the file
    // as it was read, so the value is not lost. (A string of digits is used, so nothing is lost.)
    if (dropped && fromFile.count(key) > 0) line += KeepCopyOnce();
    LogWarning(line);
}

std::string PreferenceStore::KeepCopyOnce() const {
    if (copyKept) return "";
    std::string text;
    std::string kept;
    if (Storage().Read(path, &text) == 0) kept = Storage().KeepCopy(path, text);
    if (kept.empty()) return "; no copy of the file could be kept";
    copyKept = true;
    return "; the file as it was is kept as " + kept;
}

template <class T>
void PreferenceStore::Store(const std::string& key, const T& value) {
    if (auto foreign = foreignEntries.find(key); foreign != foreignEntries.end()) {
        // The file's value was of a kind the game does not use, and was ignored; the game's own
        // value replaces it now, so the file as it was is kept first.
        const std::string raw = foreign->second;
        foreignEntries.erase(foreign);
        dirty = changedSinceSoon = true;
        LogWarning("preferences: key \"" + key + "\" held " + Shown(raw) + " in " + path +
                   ", which the game could not use; the game's value replaces it" + KeepCopyOnce());
    }
    fromFile.erase(key);
    auto it = values.find(key);
    if (it == values.end()) {
        WarnIfNotUtf8(key, "name", key);
        values.emplace(key, value);
        dirty = changedSinceSoon = true;
    } else if (T* held = std::get_if<T>(&it->second); !held || *held != value) {
        // A string assigned over a string reuses its buffer.
        if (held)
            *held = value;
        else
            it->second = value;
        dirty = changedSinceSoon = true;
    }
}

void PreferenceStore::SetInt(const std::string& key, int value) {
    Store(key, value);
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    WarnIfNotUtf8(key, "value", value);
    Store(key, value);
}

bool PreferenceStore::HasKey(const std::string& key) const {
    return values.count(key) > 0;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    fromFile.erase(key);
    if (values.erase(key) > 0) dirty = changedSinceSoon = true;
    if (foreignEntries.erase(key) > 0) dirty = changedSinceSoon = true;
}

void PreferenceStore::DeleteAll() {
    // Must come before the clearing, which would hide whether there was anything to delete.
    if (!values.empty() || !foreignEntries.empty()) dirty = changedSinceSoon = true;
    values.clear();
    foreignEntries.clear();
    fromFile.clear();
}

json PreferenceStore::ToJson() const {
    json out = json::object();
    for (const auto& [key, value] : values) {
        if (const int* i = std::get_if<int>(&value))
            out[key] = *i;
        else
            out[key] = std::get<std::string>(value);
    }
    return out;
}

void PreferenceStore::SerializeInto(std::string& out) const {
    out.clear();
    bool plain = foreignEntries.empty();
    for (auto it = values.begin(); plain && it != values.end(); ++it) {
        const std::string* text = std::get_if<std::string>(&it->second);
        plain = IsValidUtf8(it->first) && (!text || IsValidUtf8(*text));
    }
    if (!plain) {
        // Entries of other kinds and bytes to replace: the JSON library's way (it allocates).
        json root = ToJson();
        for (const auto& [key, raw] : foreignEntries) {
            json v = json::parse(raw, nullptr, false);
            if (!v.is_discarded()) root[key] = std::move(v);
        }
        out = root.dump(2, ' ', false, json::error_handler_t::replace);
        out += '\n';
        return;
    }
    // The same text as the library's dump(2) of these values, written into out's own buffer, so a
    // coin's landing does not allocate once the buffer has grown.
    auto quoted = [&out](const std::string& text) {
        static const char kHex[] = "0123456789abcdef";
        out += '"';
        // Runs of characters that stand for themselves go in whole; only the others one by one.
        const char* run = text.data();
        const char* const end = text.data() + text.size();
        for (const char* p = run; p != end; ++p) {
            const char c = *p;
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x20 && c != '"' && c != '\\') continue;
            out.append(run, p);
            run = p + 1;
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                default:
                    out += "\\u00";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xF];
            }
        }
        out.append(run, end);
        out += '"';
    };
    if (values.empty()) {
        out += "{}\n";
        return;
    }
    out += "{\n";
    bool first = true;
    for (const auto& [key, value] : values) {
        if (!first) out += ",\n";
        first = false;
        out += "  ";
        quoted(key);
        out += ": ";
        if (const int* number = std::get_if<int>(&value)) {
            char digits[16];
            auto end = std::to_chars(digits, digits + sizeof digits, *number).ptr;
            out.append(digits, end);
        } else {
            quoted(std::get<std::string>(value));
        }
    }
    out += "\n}\n";
}

void PreferenceStore::ReportFailure(const std::string& message) {
    // A failing disk fails every save: say it when it starts, then once a minute while it lasts.
    const WallTime now = WallClockNow();
    if (!failing) {
        failing = true;
        quietFailures = 0;
        lastFailureReport = now;
        LogError(message);
        return;
    }
    // A clock set back (by hand, or by the network's time) counts as a minute gone: the quiet minute
    // must not stretch over the jump.
    const auto since = now - lastFailureReport;
    if (since >= WallTime::duration::zero() && since < std::chrono::minutes(1)) {
        ++quietFailures;
        return;
    }
    LogError(message + " (still failing: " + std::to_string(quietFailures) +
             " more failed saves since the last message; playing on from memory)");
    quietFailures = 0;
    lastFailureReport = now;
}

bool PreferenceStore::Save() {
    if (path.empty()) {
        // Running without a data directory is a choice made (and said) at start: say it once here.
        if (!memoryOnlyReported)
            LogWarning("preferences: no file to save to; values are kept in memory only, for this run");
        memoryOnlyReported = true;
        return false;
    }
    // This save covers whatever SaveSoon had yet to hand over. dirty stays set until the write is
    // known to have succeeded.
    changedSinceSoon = false;
    if (saveBlocked) {
        ReportFailure("preferences: not saving over " + path +
                      ", which could not be read nor moved aside; the values stay in memory");
        return false;
    }
    SerializeInto(fileText);
    textSize = fileText.size();
    const WriteOutcome outcome = Storage().Write(path, fileText);
    switch (outcome.failure) {
        case ReplaceFailure::None:
            break;
        case ReplaceFailure::Directory:
            ReportFailure("preferences: cannot save " + path + ": " + outcome.error);
            return false;
        case ReplaceFailure::TempFile:
            ReportFailure("preferences: cannot save " + path + ": " + outcome.error +
                          "; the old file is unchanged and the values stay in memory");
            return false;
        // The new text is in place but may not outlast a power cut, so this counts as a failure:
        // dirty stays set and SaveIfDirty will write again.
        case ReplaceFailure::DirectorySync:
            ReportFailure("preferences: saved " + path +
                          " but could not sync its directory: " + outcome.error);
            return false;
    }
    // Ends the run of failures, so that a later one is reported at once.
    if (failing) {
        failing = false;
        LogInfo("preferences: saving to " + path + " works again");
    }
    dirty = false;
    return true;
}

// Returns silently when there is no file or saving is blocked; Save is the one that reports those
// cases. dirty is left alone because the outcome of the write is not known here.
void PreferenceStore::SaveSoon() {
    if (path.empty() || saveBlocked || !changedSinceSoon) return;
    changedSinceSoon = false;
    // The text grows by a byte now and then (a wallet reaching 1000 coins). The writer hands back
    // buffers with room to spare; one that has too little is grown here, once.
    constexpr size_t kSpare = 256;
    // If the last text had 500 bytes, a buffer below 756 is grown to at least 1524.
    if (fileText.capacity() < textSize + kSpare) fileText.reserve(textSize + 4 * kSpare);
    SerializeInto(fileText);
    // Noted before the hand-over, because the next call measures the buffer it finds in fileText
    // against this length.
    textSize = fileText.size();
    Storage().WriteSoon(path, fileText);
}

bool PreferenceStore::SaveIfDirty() {
    return dirty ? Save() : true;
}

// The store is built on the first call, so it can be used whatever the order in which other static
// objects are set up.
PreferenceStore& Prefs() {
    static PreferenceStore store;
    return store;
}
