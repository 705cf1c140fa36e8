#pragma once
// The page's SaveStorage: every saved file of the game is one key of a key-value store that
// survives the page (the browser's localStorage), "knitshop/<file name>", written whole by one
// synchronous call. So each write is durable and atomic the moment it returns: a reload or a closed
// tab right after a save keeps it, and a stored file is always the old or the new one.
//
// What the desktop does with files it does with keys: a corrupt file is moved aside to its
// ".corrupt-<time>" name (a key of its own, never over an earlier one), a copy is kept the same way,
// and the JSON-lines logs rotate to "<name>.1", here at kLogLimit at the latest so that the page's
// storage stays within a few hundred KB of the few MB browsers grant. A store that refuses a
// write (full) fails it as a full disk would; the callers report it and keep playing from memory.
// Whether the store keeps the saves now (refusing) is told by the last whole-file write, and
// before any by a probe: the page says so to the player while it does not.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/SaveStorage.h"

/// Where the page keeps its files: the browser's localStorage, a map in tests.
class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;
    /// False when the key is absent.
    virtual bool Get(const std::string& key, std::string* value) const = 0;
    /// False when the value could not be kept (the quota is full); the old value then stays.
    virtual bool Set(const std::string& key, const std::string& value) = 0;
    virtual void Remove(const std::string& key) = 0;
};

class LocalSaveStorage : public SaveStorage {
  public:
    /// The most a JSON-lines log holds before it rotates (whatever the caller's limit).
    static constexpr size_t kLogLimit = 192 * 1024;
    static constexpr const char* kKeyPrefix = "knitshop/";

    explicit LocalSaveStorage(KeyValueStore& store) : store(store) {}

    /// The key of a file: the prefix and the file's name (its directory does not matter).
    static std::string KeyOf(const std::string& path);

    int Read(const std::string& path, std::string* text) override;
    WriteOutcome Write(const std::string& path, std::string text) override;
    void WriteSoon(const std::string& path, std::string& text) override;
    void Flush() override {}
    bool Append(const std::string& path, const std::string& line, size_t rotateBytes,
                std::string* error) override;
    std::string MoveAside(const std::string& path, std::string* error, std::string* tried) override;
    std::string KeepCopy(const std::string& path, const std::string& text) override;

    /// Tries a write of a few bytes (removed again): a store that refuses it (blocked, or without
    /// room) is refusing until a file's write lands. True when it took it.
    bool Probe();
    /// The last whole-file write (Write, WriteSoon), or before any the probe, was refused.
    bool refusing() const { return refused; }

  private:
    /// CorruptFileName(path), with "-<n>" while a key of that name exists.
    std::string FreeCorruptName(const std::string& path) const;

    KeyValueStore& store;
    bool soonFailureLogged = false;
    bool refused = false;
};
