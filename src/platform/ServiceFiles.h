#pragma once
// Files the local service ports keep in the data directory:
// - a JSON-lines log (analytics.jsonl, attribution.jsonl): one object per line, appended whole;
// - a small JSON document replaced atomically (the pending reminders), like the preference store.
// A failing file never stops the game: the first failure is logged, later ones are silent, and
// the service goes on reporting on the output channel.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

/// <dataDir>/<name>, or "" when dataDir is "" (no file is kept).
std::string ServiceFilePath(const std::string& dataDir, const std::string& name);

class JsonLinesFile {
  public:
    JsonLinesFile() = default;
    /// Appends to path; "" keeps nothing. The file and its directory are created on first use.
    explicit JsonLinesFile(std::string path) : filePath(std::move(path)) {}

    /// Appends the object as one line with a single write. A write that fails part-way is cut back,
    /// so the file only ever holds whole lines. Returns false on failure (logged the first time).
    bool Append(const nlohmann::ordered_json& line);

    const std::string& path() const { return filePath; }
    /// A failure has been logged (later failures are not).
    bool failureReported() const { return reported; }

  private:
    std::string filePath;
    bool reported = false;
};

/// Where ReplaceFile stopped.
enum class ReplaceFailure {
    None,           ///< the new contents are in place and durable
    Directory,      ///< the directory could not be created (*error: the reason); nothing was written
    TempFile,       ///< creating, writing, syncing, closing or renaming the temporary file failed
                    ///< (*error: "<step> <temporary file>: <reason>"); it is removed, the old file unchanged
    DirectorySync,  ///< the new contents are in place but their directory could not be synced
                    ///< (*error: the reason); a file system that cannot sync a directory is no failure
};

/// Replaces path with text: a temporary file next to it (<name>.tmp-<pid>, see TempFilePrefix),
/// synced, renamed over it, and the directory synced; the directory is created if missing. A crash
/// leaves the old or the new contents. The reason of a failure goes to *error (when not null).
ReplaceFailure ReplaceFile(const std::string& path, const std::string& text, std::string* error);

/// ReplaceFile where syncing the directory is best effort. Returns false with the reason in *error
/// (when not null); the old file is then unchanged.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error);

/// The start of the name of the temporary files ReplaceFile writes for path: "<name>.tmp-".
std::string TempFilePrefix(const std::string& path);

/// The directory part of a file path: "." for a bare name, "/" for a file at the root.
std::string ParentDir(const std::string& file);

/// Writes all of data to fd, going on after short writes and EINTR. False with errno set on failure.
bool WriteAll(int fd, const char* data, size_t size);

/// Reads a whole regular file. 0 on success, ENOENT/ENOTDIR when absent, another errno otherwise.
int ReadServiceFile(const std::string& path, std::string* text);

/// "<path>.corrupt-<UTC time>": the name a file that cannot be read as expected is kept under (with
/// "-<n>" added while that name is taken).
std::string CorruptFileName(const std::string& path);

/// Moves a file that cannot be read as expected to <path>.corrupt-<UTC time>[-n], never overwriting.
/// Returns the new name, or "" when it could not be moved (the reason in *error, and the name it
/// was to have in *tried when not null).
std::string MoveFileAside(const std::string& path, std::string* error, std::string* tried = nullptr);
