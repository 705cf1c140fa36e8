#include "platform/AppData.h"

#include "platform/DataDir.h"
#include "platform/PreferenceStore.h"
#include "platform/ServiceFiles.h"
#include "platform/Services.h"

namespace {
std::string& CurrentDir() {
    static std::string dir;
    return dir;
}
}  // namespace

const std::string& AppDataDir() {
    return CurrentDir();
}

bool UseDataDir(const std::string& dir, std::string* error) {
    CurrentDir().clear();
    // Without a directory the store is left as it is: in memory only until something opens it.
    if (dir.empty() || !EnsureDirectory(dir, error)) {
        InstallLocalServices("");
        return dir.empty();
    }
    CurrentDir() = dir;
    RemoveStaleTemps(dir);
    Prefs().Open(PrefsFilePath(dir));
    InstallLocalServices(dir);
    return true;
}
