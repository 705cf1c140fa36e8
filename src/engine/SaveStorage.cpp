#include "engine/SaveStorage.h"

#include "engine/FileSaveStorage.h"

// Weak: a program that defines its own default leaves the file code out.
__attribute__((weak)) std::unique_ptr<SaveStorage> MakeDefaultSaveStorage() {
    return std::make_unique<FileSaveStorage>();
}

namespace {
std::unique_ptr<SaveStorage>& Installed() {
    static std::unique_ptr<SaveStorage> storage = MakeDefaultSaveStorage();
    return storage;
}
}  // namespace

SaveStorage& Storage() {
    return *Installed();
}

void SetSaveStorage(std::unique_ptr<SaveStorage> storage) {
    Installed()->Flush();
    Installed() = storage ? std::move(storage) : MakeDefaultSaveStorage();
}
