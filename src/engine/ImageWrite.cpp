/*
 * Checks an RGBA buffer against its stated size, encodes it to a temporary file and renames that
 * over the target, removing the temporary file if either step fails.
 */
#include "engine/ImageWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

}  // namespace

bool WritePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba,
              std::string* error) {
    // At the limit the buffer is 16384 * 16384 * 4 = 2^30 bytes, which still fits an int.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return Fail(error, "bad image size");
    if (rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
        return Fail(error, "pixel buffer does not match the image size");
    const std::string temp = path + ".tmp";
    if (!stbi_write_png(temp.c_str(), w, h, 4, rgba.data(), w * 4)) {
        std::remove(temp.c_str());
        return Fail(error, "cannot write " + temp);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // The reason is read before std::remove, which may change errno.
        const std::string why = std::strerror(errno);
        std::remove(temp.c_str());
        return Fail(error, "cannot rename " + temp + " to " + path + ": " + why);
    }
    return true;
}
