#include "engine/ImageWrite.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/ServiceFiles.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

bool WritePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba,
              std::string* error) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return Fail(error, "bad image size");
    if (rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4)
        return Fail(error, "pixel buffer does not match the image size");
    std::string png;
    if (!stbi_write_png_to_func(AppendBytes, &png, w, h, 4, rgba.data(), w * 4))
        return Fail(error, "cannot encode the image for " + path);
    // An image goes where it is asked to go, into a directory that is there: none is made for it.
    const std::string dir = ParentDir(path);
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0)
        return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return Fail(error, "cannot write " + path + ": " + dir + " is not a directory");
    // Written whole under a fresh temporary name and renamed into place: whatever lies at a name the
    // write could be expected to use (a link, a FIFO) is never opened.
    std::string why;
    if (!WriteNamedFile(path, png, &why)) return Fail(error, "cannot write " + path + ": " + why);
    return true;
}
