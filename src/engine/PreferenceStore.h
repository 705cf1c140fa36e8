#pragma once
// The key-value preference store: every persistent value of the game, int or string, under a plain
// string key, kept in memory and written to one JSON file when Save is called.
//
// File: a pretty-printed JSON object with keys sorted, each value an integer or a string, e.g.
//   { "ChallengeLevel": "57,-1,0,-1", "Coins": 120, "FirstTime": "No" }
// Saving writes a temporary file next to it, syncs it, renames it over the old file and syncs the
// directory, so a crash or kill at any moment leaves either the old or the new contents. The file is
// reached through Storage() (SaveStorage.h), whose writer thread makes the writes.
//
// Reading:
// - An absent key reads as the default (0 for ints, "" for strings).
// - A key holds one kind; SetInt or SetString replaces the value and its kind. GetInt of a string
//   of decimal digits (an optional minus, within int) reads its number with a warning. GetInt of
//   another string and GetString of an int return the default with a warning; when that value came
//   from the file, a copy of the file is kept (named as for a corrupt file), since the game's next
//   write of the key replaces it. Each key is warned about once per Open.
// - A file that is not readable JSON with an object at the top is moved aside to
//   <file>.corrupt-<UTC time>[-n] (never overwriting an earlier copy, never deleting), a warning
//   names both paths, and the store starts empty. If it cannot be moved, it is left untouched and
//   Save refuses to overwrite it.
// - An entry of another kind (float, bool, null, array, object, an integer outside int) is skipped
//   with a warning: the game sees it as absent, but it is written back unchanged on Save until the
//   game sets or deletes that key. One nested more than 100 deep is not kept: a copy of the file
//   as it was is made (named as for a corrupt file) and the next save drops that entry.
// Nothing throws; failures are logged and reported through return values.
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <variant>

#include "engine/Clock.h"

class PreferenceStore {
  public:
    /// Uses filePath as the store's file and loads it if present. Values held before are dropped
    /// (a warning is logged if some were not saved). Stale temporary files of a killed save are left
    /// to the holder of the data directory (RemoveStaleTemps). An empty path keeps values in memory
    /// only: nothing is read or saved.
    void Open(const std::string& filePath);
    /// The file given to Open, "" before.
    const std::string& FilePath() const { return path; }

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetString(const std::string& key, const std::string& value);
    /// True for a key holding an int or a string.
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    /// Writes every value to the file, creating its directory if missing, and waits until they are
    /// there (after any SaveSoon still under way: the file takes the saves in order). On failure
    /// keeps the values in memory (still dirty) and returns false; the old file stays intact. The
    /// first failure is logged, then at most one line a minute while failures go on, and one line
    /// when a save works again. A store without a file says once that it keeps values in memory
    /// only, then fails quietly.
    bool Save();
    /// Save when something changed since the last load or save; true when there was nothing to do.
    bool SaveIfDirty();
    /// Hands the values to the storage's writer without waiting: they reach the file within a
    /// quarter of a second (a kill may lose what changed in that time), and a burst of calls costs
    /// a few writes. For what changes many times a second (the wallet as coins land); progress that
    /// must not be lost uses Save, which waits. Failures show at the next Save. The store stays
    /// dirty until a Save, so the save at quit still writes.
    void SaveSoon();
    /// Something changed since the last load or save.
    bool IsDirty() const { return dirty; }
    /// The values are not reaching the file: the last Save failed, or the file could neither be
    /// read nor moved aside and is not overwritten. False again once a Save works; false for a
    /// store without a file, which keeps its values in memory by choice.
    bool SaveFailing() const { return failing || saveBlocked; }

    /// Every int and string entry: key -> number or string (for the headless runner's dump).
    nlohmann::json ToJson() const;

  private:
    using Value = std::variant<int, std::string>;
    void Load();
    void MoveAside(const std::string& reason);
    /// T is int or std::string; an equal stored value is left as it is, without a copy.
    template <class T>
    void Store(const std::string& key, const T& value);
    void SerializeInto(std::string& out) const;
    void ReportFailure(const std::string& message);
    void WarnKind(const std::string& key, const std::string& what, bool dropped) const;
    /// Keeps a copy of the file once an Open, before a value of it the game could not use is
    /// replaced; the words that say so, for the end of a warning ("" once a copy is kept).
    std::string KeepCopyOnce() const;

    std::map<std::string, Value> values;
    // Entries of another kind found in the file, as JSON text, written back on Save.
    std::map<std::string, std::string> foreignEntries;
    std::string path;
    bool dirty = false;
    bool saveBlocked = false;  // a corrupt file could not be moved aside and must not be overwritten
    bool memoryOnlyReported = false;
    bool changedSinceSoon = false;  // something changed since the last SaveSoon or Save
    std::string fileText;           // the file's text, its buffer reused from save to save
    size_t textSize = 0;            // the length of the last text handed to the writer
    // Failing saves: since when the last line was logged, and how many failed quietly since.
    bool failing = false;
    WallTime lastFailureReport{};
    int quietFailures = 0;
    // Keys whose value is still the one read from the file.
    std::set<std::string> fromFile;
    // Keys read as the wrong kind since Open, and whether the file has been copied for one of them.
    mutable std::set<std::string> kindWarned;
    mutable bool copyKept = false;
};

/// The game's one store. The app opens it on PrefsFilePath(DefaultDataDir()) at start and calls
/// SaveIfDirty at quit; until Open it holds values in memory only and Save fails.
PreferenceStore& Prefs();
