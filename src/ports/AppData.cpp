#include "ports/AppData.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstring>

#include "engine/DataDir.h"
#include "engine/PreferenceStore.h"
#include "engine/ServiceFiles.h"
#include "ports/Services.h"

namespace {

std::string& CurrentDir() {
    static std::string dir;
    return dir;
}

// The descriptor that holds the lock on the current directory, -1 when none is held.
int& LockFd() {
    static int fd = -1;
    return fd;
}

void ReleaseLock() {
    if (LockFd() >= 0) ::close(LockFd());
    LockFd() = -1;
}

DataDirStatus Lock(const std::string& dir, std::string* error) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = "cannot open " + dir + ": " + std::strerror(errno);
        return DataDirStatus::Unusable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        if (err == EWOULDBLOCK) {
            ::close(fd);
            if (error)
                *error = "the save in " + dir +
                         " is in use by another Knit Shop that is running; close that one first";
            return DataDirStatus::InUse;
        }
        // A file system without locks (some network mounts): run unguarded rather than not at all.
    }
    LockFd() = fd;
    return DataDirStatus::Ready;
}

}  // namespace

const std::string& AppDataDir() {
    return CurrentDir();
}

DataDirStatus TakeDataDir(const std::string& dir, std::string* error) {
    const bool same = !dir.empty() && dir == CurrentDir() && LockFd() >= 0;
    CurrentDir().clear();
    if (!same) ReleaseLock();
    // Without a directory the store is left as it is: in memory only until something opens it.
    if (dir.empty()) {
        InstallLocalServices("");
        return DataDirStatus::Ready;
    }
    if (!EnsureDirectory(dir, error)) {
        InstallLocalServices("");
        return DataDirStatus::Unusable;
    }
    if (!same) {
        DataDirStatus locked = Lock(dir, error);
        if (locked != DataDirStatus::Ready) {
            InstallLocalServices("");
            return locked;
        }
    }
    CurrentDir() = dir;
    RemoveStaleTemps(dir);
    Prefs().Open(PrefsFilePath(dir));
    InstallLocalServices(dir);
    return DataDirStatus::Ready;
}

void TakeStoredDataDir(const std::string& dir) {
    assert(!dir.empty());
    ReleaseLock();
    CurrentDir() = dir;
    Prefs().Open(PrefsFilePath(dir));
    InstallLocalServices(dir);
}

bool UseDataDir(const std::string& dir, std::string* error) {
    return TakeDataDir(dir, error) == DataDirStatus::Ready;
}
