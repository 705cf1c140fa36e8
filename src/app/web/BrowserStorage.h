#pragma once
// The page's data directory. The game writes its files (the preference store, the service files)
// into a directory of the in-memory file system, as on the desktop; this mirror copies each file
// whole into a key-value store that survives the page (the browser's localStorage, one key per
// file), so every write the game makes is durable as soon as the frame that made it ends, before
// the browser can run a reload or close the tab. A key holds its file whole and is replaced by one
// synchronous call, so a stored file is always the old or the new one, never a mix.
//
// Restore copies every stored file back into the directory before the game opens it; what the
// desktop does with a corrupt file (moved aside, logged) then happens to the stored copy too,
// since the moved file becomes a key of its own and the old key goes.
//
// The analytics log only grows (about 0.8 KB a level): past kLogLimit bytes it is rotated to
// "<name>.1" as the desktop rotates it (the older half kept for the report), so the page's storage
// stays within a few hundred KB of the few MB browsers grant.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

/// Where the mirror keeps the files: the browser's localStorage on the page, a map in tests.
class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;
    virtual std::vector<std::string> Keys() const = 0;
    /// False when the key is absent.
    virtual bool Get(const std::string& key, std::string* value) const = 0;
    /// False when the value could not be kept (the quota is full); the old value then stays.
    virtual bool Set(const std::string& key, const std::string& value) = 0;
    virtual void Remove(const std::string& key) = 0;
};

class BrowserStorage {
  public:
    /// The files that grow without end, rotated past kLogLimit bytes.
    static constexpr size_t kLogLimit = 192 * 1024;
    static constexpr const char* kKeyPrefix = "knitshop/";

    BrowserStorage(KeyValueStore& store, std::string directory);

    /// Writes every stored file into the directory (created if missing). Call before the game
    /// opens its files there.
    void Restore();
    /// Copies every file that changed since the last call into the store and removes the keys of
    /// files that are gone. A file the store refuses (quota) is logged once and tried again on the
    /// next call. Returns false while some file could not be stored.
    bool Flush();

    const std::string& directory() const { return dir; }

  private:
    struct Seen {
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t modified = 0;
        bool stored = false;
    };
    void RotateLogs();
    std::vector<std::string> FileNames() const;

    KeyValueStore& store;
    std::string dir;
    std::map<std::string, Seen> seen;
    bool failureLogged = false;
};
