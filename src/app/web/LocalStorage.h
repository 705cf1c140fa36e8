#pragma once
// The browser's localStorage as the page's KeyValueStore. Values are bytes: each byte is kept as
// one character (U+0000..U+00FF), so any file survives unchanged whatever its encoding. Every call
// is synchronous; a page without storage (some private modes) behaves as an empty store that
// refuses every write.
#include "app/web/LocalSaveStorage.h"

class LocalStorage : public KeyValueStore {
  public:
    bool Get(const std::string& key, std::string* value) const override;
    bool Set(const std::string& key, const std::string& value) override;
    void Remove(const std::string& key) override;
};
