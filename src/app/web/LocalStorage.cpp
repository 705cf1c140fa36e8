/*
 * Passes strings between the module's memory and the browser's localStorage, turning each byte
 * into one character and back, and turning exceptions from the browser into plain failure results.
 */
#include "app/web/LocalStorage.h"

#include <emscripten.h>

#include <cstdlib>

// clang-format off
// The value's bytes in a buffer of the module (freed by the caller), its length at *length; null
// when the key is absent.
EM_JS(char*, knit_storage_get, (const char* key, int* length), {
    var value = null;
    try { value = localStorage.getItem(UTF8ToString(key)); } catch (e) {}
    if (value === null) return 0;
    var out = _malloc(value.length + 1);
    for (var i = 0; i < value.length; ++i) HEAPU8[out + i] = value.charCodeAt(i) & 255;
    HEAP32[length >> 2] = value.length;
    return out;
});

// Each byte becomes an argument of fromCharCode, and engines limit how many a call may take, hence
// the pieces: 20000 bytes go as 8192, 8192 and 3616.
EM_JS(int, knit_storage_set, (const char* key, const char* bytes, int length), {
    var parts = [];
    for (var i = 0; i < length; i += 8192)
        parts.push(String.fromCharCode.apply(null, HEAPU8.subarray(bytes + i, bytes + Math.min(length, i + 8192))));
    try {
        localStorage.setItem(UTF8ToString(key), parts.join(""));
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, knit_storage_remove, (const char* key), {
    try { localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});
// clang-format on

bool LocalStorage::Get(const std::string& key, std::string* value) const {
    int length = 0;
    char* bytes = knit_storage_get(key.c_str(), &length);
    if (!bytes) return false;
    // The length is passed explicitly because the buffer has no terminator and the value may
    // contain zero bytes. An empty value still comes with a buffer, which keeps it apart from an
    // absent key.
    value->assign(bytes, static_cast<size_t>(length));
    std::free(bytes);
    return true;
}

bool LocalStorage::Set(const std::string& key, const std::string& value) {
    return knit_storage_set(key.c_str(), value.data(), static_cast<int>(value.size())) != 0;
}

void LocalStorage::Remove(const std::string& key) {
    knit_storage_remove(key.c_str());
}
