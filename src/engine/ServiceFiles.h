#pragma once
// Files the local service ports keep in the data directory:
// - a JSON-lines log (analytics.jsonl, attribution.jsonl): one object per line, appended whole
//   (JsonLinesFile, engine/JsonLinesFile.h);
// - a small JSON document replaced atomically (the pending reminders), like the preference store.
// The functions below are what the native SaveStorage (FileSaveStorage) is made of; the store and
// the services reach their files through Storage() (SaveStorage.h), never through these directly.
// A failing file never stops the game: the first failure is logged, later ones are silent, and
// the service goes on reporting on the output channel.
#include <cstddef>
#include <string>

#include "engine/SaveStorage.h"

/// <dataDir>/<name>, or "" when dataDir is "" (no file is kept).
std::string ServiceFilePath(const std::string& dataDir, const std::string& name);

/// "<path>.1": the previous file of a rotated JSON-lines log.
std::string RotatedFileName(const std::string& path);

/// Replaces path with text: a temporary file next to it (<name>.tmp-<pid>-<random>, see
/// TempFilePrefix, created exclusively, so a name planted beforehand, a link included, is never
/// written through), synced, renamed over it, and the directory synced; the directory is created if
/// missing. A crash leaves the old or the new contents (and perhaps a temporary file, which
/// RemoveStaleTemps clears). The reason of a failure goes to *error (when not null).
ReplaceFailure ReplaceFile(const std::string& path, const std::string& text, std::string* error);

/// ReplaceFile where syncing the directory is best effort. Returns false with the reason in *error
/// (when not null); the old file is then unchanged.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error);

/// WriteFileAtomically for a file the user named (a picture, a page): what lies at path when it is
/// not a regular file, followed through links (a FIFO, a device such as /dev/null, a link to one
/// such as /dev/stdout, a directory), is refused and left as it was instead of being replaced.
bool WriteNamedFile(const std::string& path, const std::string& text, std::string* error);

/// What lies at path, followed through links, when it is something other than a regular file: "a
/// directory", "a FIFO", "a socket", "a device", "something other than a file"; "" when nothing is
/// there or it is a regular file.
std::string NotAFileKind(const std::string& path);

/// The start of the name of the temporary files ReplaceFile writes for path: "<name>.tmp-".
std::string TempFilePrefix(const std::string& path);

/// The files of a data directory that are replaced whole (the preference store, the pending
/// reminders): the ones whose temporary files a killed write can leave behind.
inline constexpr const char* kReplacedFileNames[] = {"prefs.json", "notifications.json"};

/// Removes what killed writes left in dataDir: every "<name>.tmp-*" of the replaced files (a link
/// is removed itself, never followed; a directory of that name is left alone). Only the instance
/// that holds the data directory may call it: another one's write may be under way. Each removal is
/// logged. Returns how many were removed.
int RemoveStaleTemps(const std::string& dataDir);

/// The directory part of a file path: "." for a bare name, "/" for a file at the root.
std::string ParentDir(const std::string& file);

/// Appends text (whole lines) to path with one write, creating the file and its directory; a write
/// that fails part-way is cut back. A name that holds something other than a regular file (a FIFO,
/// a device) is refused without waiting. When the text would take a non-empty file past rotateBytes (0:
/// never), the file first becomes RotatedFileName(path), replacing the one before. False with the
/// reason in *error on failure; true with a note in *error when the rotation failed (the text then
/// goes to the full file).
bool AppendToFile(const std::string& path, const std::string& text, size_t rotateBytes, std::string* error);

/// Writes all of data to fd, going on after short writes and EINTR. False with errno set on failure.
bool WriteAll(int fd, const char* data, size_t size);

/// ReadServiceFile's result for a name that holds something other than a regular file or a
/// directory (a FIFO, a socket, a device).
constexpr int kNotARegularFile = -1;

/// Reads a whole regular file of at most largest bytes. 0 on success, ENOENT/ENOTDIR when absent,
/// EISDIR for a directory, kNotARegularFile for a FIFO, socket or device (opened without waiting for
/// a writer, never read), EFBIG for a larger file (never read into memory: *text is left empty),
/// another errno otherwise.
int ReadServiceFile(const std::string& path, std::string* text, size_t largest);

/// What a failed ReadServiceFile means, for a message: "unreadable (<reason>)" or "not a regular
/// file (a FIFO)" and the like.
std::string DescribeReadFailure(const std::string& path, int err);

/// "<path>.corrupt-<UTC time>": the name a file that cannot be read as expected is kept under (with
/// "-<n>" added while that name is taken).
std::string CorruptFileName(const std::string& path);

/// Moves a file that cannot be read as expected to <path>.corrupt-<UTC time>[-n], never overwriting.
/// Returns the new name, or "" when it could not be moved (the reason in *error, and the name it
/// was to have in *tried when not null).
std::string MoveFileAside(const std::string& path, std::string* error, std::string* tried = nullptr);

/// Writes text as a new file named as for a corrupt copy of path (CorruptFileName, "-<n>" while taken),
/// created exclusively and synced: a copy of a file some of whose values the game could not use.
/// Returns the copy's name, or "" when none could be made.
std::string KeepCopyOfFile(const std::string& path, const std::string& text);
