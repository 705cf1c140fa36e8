#include "engine/SaveStorage.h"

#include "engine/FileSaveStorage.h"

namespace {
std::unique_ptr<SaveStorage>& Installed() {
    static std::unique_ptr<SaveStorage> storage = std::make_unique<FileSaveStorage>();
    return storage;
}
}  // namespace

SaveStorage& Storage() {
    return *Installed();
}

void SetSaveStorage(std::unique_ptr<SaveStorage> storage) {
    Installed()->Flush();
    Installed() = storage ? std::move(storage) : std::make_unique<FileSaveStorage>();
}
