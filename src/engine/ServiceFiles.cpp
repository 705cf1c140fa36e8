/*
 * Appends to, replaces, reads and sets aside whole files. An append opens the file, first renaming
 * a full one to its ".1" name, and cuts a failed write back. A replacement builds a temporary file
 * beside the target, syncs it and renames it over, so the name holds either the old or the new
 * contents. A read takes only a regular file within a size limit, and unusable contents can be
 * moved or copied to a timestamped name. Nothing is remembered between calls: failures travel as
 * return values, errno or an error string, so errno is saved before any cleanup call that may
 * change it.
 */
#include "engine/ServiceFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/DataDir.h"
#include "engine/Log.h"

namespace {

std::string BaseName(const std::string& file) {
    size_t slash = file.rfind('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Without waiting: opening a FIFO for writing would otherwise block until someone reads it. What
// is not a regular file (a FIFO, a device) is refused with ENXIO.
int OpenForAppend(const std::string& path) {
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(path.c_str(), kFlags, 0644);
    // The directory is made only after an open has failed with ENOENT, so the usual append costs a
    // single open. If making it fails, errno is put back to ENOENT, because AppendToFile turns it
    // into the message.
    if (fd < 0 && errno == ENOENT) {
        std::string ignored;
        if (EnsureDirectory(ParentDir(path), &ignored))
            fd = ::open(path.c_str(), kFlags, 0644);
        else
            errno = ENOENT;
    }
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        // Set after the close, which may change errno. A FIFO nobody reads already fails the open
        // with ENXIO, so both cases reach AppendToFile as the same error.
        errno = ENXIO;
        return -1;
    }
    return fd;
}

}  // namespace

std::string ParentDir(const std::string& file) {
    size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    // The general case below would give an empty string for "/prefs.json".
    if (slash == 0) return "/";
    return file.substr(0, slash);
}

bool WriteAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        // A write may take fewer bytes than asked: if 4 of 10 are taken, the next turn offers the
        // remaining 6 from data + 4.
        ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A return of 0 sets no errno, so EIO gives the caller a reason, and returning keeps the
        // loop from spinning without progress.
        if (put == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

std::string ServiceFilePath(const std::string& dataDir, const std::string& name) {
    if (dataDir.empty()) return "";
    if (dataDir.back() == '/') return dataDir + name;
    return dataDir + "/" + name;
}

bool AppendToFile(const std::string& path, const std::string& text, size_t rotateBytes, std::string* error) {
    std::string failure, note;
    int fd = OpenForAppend(path);
    struct stat st;
    // With rotateBytes 1000 and 950 bytes in the file, a text of 50 still fits exactly and one of
    // 51 rotates. An empty file is not rotated, so a text longer than the limit goes whole into a
    // fresh file.
    if (fd >= 0 && rotateBytes > 0 && ::fstat(fd, &st) == 0 && st.st_size > 0 &&
        static_cast<size_t>(st.st_size) + text.size() > rotateBytes) {
        // Full: this file becomes the previous one (the one before it goes) and a new one begins.
        // When that fails the text still goes here: better a long file than a lost event.
        ::close(fd);
        std::string previous = RotatedFileName(path);
        if (::rename(path.c_str(), previous.c_str()) != 0)
            note = "cannot rotate it to " + previous + ": " + std::strerror(errno);
        // After a successful rename this creates a new file; after a failed one it opens the same
        // full file again. Should it fail, its errno is the one reported below.
        fd = OpenForAppend(path);
    }
    if (fd < 0) {
        failure = errno == ENXIO ? std::string("cannot open it: it is not a regular file")
                                 : std::string("cannot open it: ") + std::strerror(errno);
    } else {
        // Measured again because fd may now be a new, empty file. -1 means the size is unknown,
        // and then no cut is attempted.
        off_t before = ::fstat(fd, &st) == 0 ? st.st_size : -1;
        if (!WriteAll(fd, text.data(), text.size())) {
            failure = std::string("cannot write to it: ") + std::strerror(errno);
            // Never leave half a line behind: cut the file back to where this text began.
            if (before >= 0 && ::ftruncate(fd, before) != 0) failure += " (and a partial line remains)";
        }
        if (::close(fd) != 0 && failure.empty())
            failure = std::string("cannot close it: ") + std::strerror(errno);
    }
    // Written on success too: empty, or the rotation note. Callers must judge by the return value,
    // not by whether *error is empty.
    if (error) *error = failure.empty() ? note : failure;
    return failure.empty();
}

std::string RotatedFileName(const std::string& path) {
    return path + ".1";
}

std::string TempFilePrefix(const std::string& path) {
    return BaseName(path) + ".tmp-";
}

int RemoveStaleTemps(const std::string& dataDir) {
    DIR* dir = ::opendir(dataDir.c_str());
    if (!dir) return 0;
    // Names are gathered first and unlinked after closedir, so the directory does not change while
    // it is being read.
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        for (const char* replaced : kReplacedFileNames) {
            std::string prefix = TempFilePrefix(replaced);
            // "prefs.json.tmp-" has 15 characters, so "prefs.json.tmp-42-abcdef" matches on its
            // first 15, while "prefs.json" itself is too short to match and stays.
            if (name.compare(0, prefix.size(), prefix) == 0) stale.push_back(name);
        }
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& name : stale) {
        std::string full = ServiceFilePath(dataDir, name);
        struct stat st;
        if (::lstat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (::unlink(full.c_str()) == 0) {
            ++removed;
            LogInfo("removed " + full + ", left by an interrupted save");
        }
    }
    return removed;
}

// The order matters: contents are written and synced under the temporary name before the rename,
// so a crash cannot leave the real name on data that never reached the disk. A failure up to and
// including the rename removes the temporary file and leaves the old one untouched.
ReplaceFailure ReplaceFile(const std::string& path, const std::string& text, std::string* error) {
    auto fail = [&](ReplaceFailure where, const std::string& why) {
        if (error) *error = why;
        return where;
    };
    std::string dirPath = ParentDir(path);
    std::string reason;
    if (!EnsureDirectory(dirPath, &reason)) return fail(ReplaceFailure::Directory, reason);
    // A fresh name each time, created exclusively: nothing planted under a predictable name (a link
    // to somewhere else, say) is ever opened, let alone written through.
    std::string temp =
        dirPath + "/" + TempFilePrefix(path) + std::to_string(static_cast<long>(::getpid())) + "-XXXXXX";
    // mkostemp overwrites the six X's inside temp, so from here on temp is the real name that the
    // later steps rename or unlink. It lies in the target's directory because rename cannot cross
    // file systems.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        return fail(ReplaceFailure::TempFile, "creating " + temp + ": " + std::strerror(err));
    }
    // The error number is passed in by value, since the unlink here may change errno before the
    // message is built.
    auto failTemp = [&](const std::string& step, int err) {
        ::unlink(temp.c_str());
        return fail(ReplaceFailure::TempFile, step + " " + temp + ": " + std::strerror(err));
    };
    // mkostemp creates the file readable by its owner alone; fchmod sets 0644 exactly, whatever
    // the umask.
    if (::fchmod(fd, 0644) != 0) {
        int err = errno;
        ::close(fd);
        return failTemp("setting the mode of", err);
    }
    if (!WriteAll(fd, text.data(), text.size())) {
        int err = errno;
        ::close(fd);
        return failTemp("writing", err);
    }
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        return failTemp("syncing", err);
    }
    if (::close(fd) != 0) return failTemp("closing", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) return failTemp("renaming", errno);

    // The rename is in place; make it durable. A file system that cannot sync a directory is accepted.
    int dirFd = ::open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        int rc = ::fsync(dirFd);
        int err = errno;
        ::close(dirFd);
        // The new contents are already in place by now, which is why this has its own result and
        // no cleanup.
        if (rc != 0 && err != EINVAL && err != ENOTSUP && err != EROFS)
            return fail(ReplaceFailure::DirectorySync, std::strerror(err));
    }
    return ReplaceFailure::None;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
    ReplaceFailure where = ReplaceFile(path, text, error);
    // A failed directory sync counts as success, yet *error then still holds its reason.
    return where == ReplaceFailure::None || where == ReplaceFailure::DirectorySync;
}

std::string NotAFileKind(const std::string& path) {
    struct stat st;
    // A failing stat gives "" as well, so WriteNamedFile goes on and lets the write itself report
    // what is wrong.
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    return "something other than a file";
}

bool WriteNamedFile(const std::string& path, const std::string& text, std::string* error) {
    // The rename would put a file in its place: a device node or a FIFO would be gone.
    const std::string kind = NotAFileKind(path);
    if (!kind.empty()) {
        if (error) *error = "not a regular file (it is " + kind + "); it is left as it was";
        return false;
    }
    return WriteFileAtomically(path, text, error);
}

int ReadServiceFile(const std::string& path, std::string* text, size_t largest) {
    // Without waiting: opening a FIFO for reading would otherwise block until someone writes to it.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    // The kind and size are asked of the open descriptor, not the path, so they belong to the very
    // file that is read even if the name is replaced meanwhile.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile;
        ::close(fd);
        return err;
    }
    // Cleared only once the file is known to be regular: after an earlier failure *text keeps what
    // it held.
    text->clear();
    if (static_cast<unsigned long long>(st.st_size) > largest) {
        ::close(fd);
        return EFBIG;
    }
    if (st.st_size > 0) text->reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    while (true) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return err;
        }
        if (got == 0) break;
        if (text->size() + static_cast<size_t>(got) > largest) {  // it grew while being read
            ::close(fd);
            text->clear();
            return EFBIG;
        }
        text->append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return 0;
}

std::string DescribeReadFailure(const std::string& path, int err) {
    if (err == EFBIG) return "far larger than any file the game writes (it was not read)";
    // kNotARegularFile is no errno value, so it must not reach strerror.
    if (err != kNotARegularFile) return std::string("unreadable (") + std::strerror(err) + ")";
    std::string kind = NotAFileKind(path);
    // The path is looked up anew, and what lay there may have gone or been replaced since the
    // read.
    if (kind.empty()) kind = "something other than a file";
    return "not a regular file (it is " + kind + ")";
}

// The stamp counts whole seconds, so two calls for one path within a second give the same name;
// callers add "-1", "-2" and so on.
std::string CorruptFileName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    return path + ".corrupt-" + stamp;
}

std::string MoveFileAside(const std::string& path, std::string* error, std::string* tried) {
    std::string base = CorruptFileName(path);
    std::string kept = base;
    struct stat st;
    // lstat also sees a link whose target is gone, so such a name counts as taken.
    for (int n = 1; ::lstat(kept.c_str(), &st) == 0; ++n) kept = base + "-" + std::to_string(n);
    if (::rename(path.c_str(), kept.c_str()) == 0) return kept;
    if (error) *error = std::strerror(errno);
    if (tried) *tried = kept;
    return "";
}

std::string KeepCopyOfFile(const std::string& path, const std::string& text) {
    std::string base = CorruptFileName(path);
    // O_EXCL makes the creation itself the test for a taken name. The bare name is tried first,
    // then "-1" to "-999"; any error other than EEXIST ends the search.
    for (int n = 0; n < 1000; ++n) {
        std::string kept = n == 0 ? base : base + "-" + std::to_string(n);
        int fd = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return "";
        }
        bool ok = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
        // close stands on the left so that it runs even when the write or sync failed.
        ok = ::close(fd) == 0 && ok;
        if (ok) return kept;
        ::unlink(kept.c_str());
        return "";
    }
    return "";
}
