#pragma once
// Where the game's saved files are kept: the one seam between the disk (or whatever stands for it)
// and the preference store and the service ports' files (the pending reminders, the analytics and
// attribution logs). They read, replace, append to, move aside and copy their files only through
// the installed SaveStorage; nothing else touches them.
//
// The native form is FileSaveStorage: files in the data directory, replaced atomically, with the
// writes handed to a thread of its own so that the main thread does not wait for the disk. A
// backend without files or threads (the web page: localStorage, one key per file, each write
// synchronous and atomic) installs its own form with SetSaveStorage before the data directory is
// taken. What a form must do:
//   Read        the whole contents of path: 0, ENOENT when there is none, EISDIR/kNotARegularFile
//               (ServiceFiles.h) or another errno when what is there cannot be read as a file;
//               EFBIG, without reading it, for more than kLargestSaveFile bytes.
//   Write       make text the whole contents of path, durably, before returning; the outcome.
//               Writes of one path land in the order they were made.
//   WriteSoon   the same without waiting: durable within kSoonSeconds, never torn; a later write
//               of the same path may replace one not yet begun (only the latest state matters).
//               It takes text and may leave another buffer of its own in its place (a swap, so
//               that a caller that reuses its buffer allocates nothing). A synchronous form may
//               simply Write.
//   Flush       wait until every write made so far has landed (or failed).
//   Append      add one line (text ending in '\n') at the end of path, whole or not at all; past
//               rotateBytes the file first becomes RotatedFileName(path) and a new one begins
//               (a form may cap the log otherwise, as long as it never grows for ever).
//   MoveAside   a file that cannot be read as expected goes to CorruptFileName(path)[-n],
//               never over an earlier one; the new name, or "" (reason in *error, name in *tried).
//   KeepCopy    text saved under CorruptFileName(path)[-n], a copy of a file some of whose values
//               the game could not use; the name, or "".
#include <cstddef>
#include <memory>
#include <string>

/// Where a whole-file write stopped.
enum class ReplaceFailure {
    None,           ///< the new contents are in place and durable
    Directory,      ///< the directory could not be created (error: the reason); nothing was written
    TempFile,       ///< creating, writing, syncing, closing or renaming the temporary file failed
                    ///< (error: "<step> <temporary file>: <reason>"); it is removed, the old file unchanged
    DirectorySync,  ///< the new contents are in place but their directory could not be synced
                    ///< (error: the reason); a file system that cannot sync a directory is no failure
};

struct WriteOutcome {
    ReplaceFailure failure = ReplaceFailure::None;
    std::string error;
    /// The new contents are in place (perhaps without a synced directory).
    bool landed() const {
        return failure == ReplaceFailure::None || failure == ReplaceFailure::DirectorySync;
    }
};

/// No file of a save comes near this; a larger one (a link to a disk image, say) is not ours and
/// is never read into memory.
constexpr size_t kLargestSaveFile = size_t{64} << 20;

/// A WriteSoon lands within this many seconds of the call (the bound on what a kill can lose).
constexpr double kSoonSeconds = 0.25;

class SaveStorage {
  public:
    virtual ~SaveStorage() = default;
    virtual int Read(const std::string& path, std::string* text) = 0;
    virtual WriteOutcome Write(const std::string& path, std::string text) = 0;
    virtual void WriteSoon(const std::string& path, std::string& text) = 0;
    virtual void Flush() = 0;
    virtual bool Append(const std::string& path, const std::string& line, size_t rotateBytes,
                        std::string* error) = 0;
    virtual std::string MoveAside(const std::string& path, std::string* error, std::string* tried) = 0;
    virtual std::string KeepCopy(const std::string& path, const std::string& text) = 0;
};

/// The installed storage (MakeDefaultSaveStorage's until another is installed).
SaveStorage& Storage();
/// Installs storage (null: a new default one); the one before is flushed and dropped.
void SetSaveStorage(std::unique_ptr<SaveStorage> storage);

/// The storage a program starts with: a FileSaveStorage. A program without a file system (the web
/// page) defines its own, which takes the place of this one at link time, so that none of the file
/// code is linked into it.
std::unique_ptr<SaveStorage> MakeDefaultSaveStorage();
