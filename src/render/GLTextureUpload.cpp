/*
 * Builds a texture's mipmap chain on the CPU and hands the levels to GL. UploadTexture2D sends the
 * base image, then lets HalveImage make each smaller level from the one before, row by row through
 * HalveRow. The caller binds the texture first and lends the scratch vector, whose contents are
 * overwritten.
 */
#include "render/GLTextureUpload.h"

#include <algorithm>

// Level 0 counts too: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1, which gives 4.
int MipLevelCount(int width, int height) {
    int levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        ++levels;
    }
    return levels;
}

namespace {

// One row of the half-size level from two rows of the level above, `channels` a constant where
// the compiler can unroll and vectorise it (the font atlas and every sprite go through here at
// start). Columns past the last full pair (a width of 1) repeat the last texel.
template <int kChannels>
void HalveRow(const uint8_t* row0, const uint8_t* row1, int width, int w, int channels, uint8_t* dst) {
    const int c = kChannels ? kChannels : channels;
    const int pairs = std::min(w, width / 2);
    for (int x = 0; x < pairs; ++x) {
        const uint8_t* p = row0 + static_cast<size_t>(2 * x) * c;
        const uint8_t* q = row1 + static_cast<size_t>(2 * x) * c;
        // The bytes are summed as int, so nothing overflows, and the added 2 rounds to nearest: 1,
        // 2, 2, 2 give (7 + 2) / 4 = 2, where 7 / 4 would give 1.
        for (int k = 0; k < c; ++k)
            dst[static_cast<size_t>(x) * c + k] =
                static_cast<uint8_t>((p[k] + p[c + k] + q[k] + q[c + k] + 2) / 4);
    }
    for (int x = pairs; x < w; ++x) {
        const size_t a = static_cast<size_t>(std::min(2 * x, width - 1)) * c;
        const size_t b = static_cast<size_t>(std::min(2 * x + 1, width - 1)) * c;
        for (int k = 0; k < c; ++k)
            dst[static_cast<size_t>(x) * c + k] =
                static_cast<uint8_t>((row0[a + k] + row0[b + k] + row1[a + k] + row1[b + k] + 2) / 4);
    }
}

}  // namespace

void HalveImage(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>& out) {
    const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    out.resize(static_cast<size_t>(w) * h * channels);
    const size_t stride = static_cast<size_t>(width) * channels;
    for (int y = 0; y < h; ++y) {
        // At a height of 1 the clamp makes both rows row 0, so nothing is read past the image.
        const uint8_t* row0 = pixels + static_cast<size_t>(std::min(2 * y, height - 1)) * stride;
        const uint8_t* row1 = pixels + static_cast<size_t>(std::min(2 * y + 1, height - 1)) * stride;
        uint8_t* dst = out.data() + static_cast<size_t>(y) * w * channels;
        if (channels == 1)
            HalveRow<1>(row0, row1, width, w, 1, dst);
        else if (channels == 4)
            HalveRow<4>(row0, row1, width, w, 4, dst);
        else
            HalveRow<0>(row0, row1, width, w, channels, dst);
    }
}

void UploadTexture2D(GLint internalFormat, GLenum format, int channels, int width, int height,
                     const uint8_t* pixels, bool mipmaps, bool replace, std::vector<uint8_t>& scratch) {
    // GL's default alignment of 4 would misread tightly packed rows whose byte length is not a
    // multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int levels = mipmaps ? MipLevelCount(width, height) : 1;
    // The levels lie one after the other in scratch; each is halved from the one before.
    size_t total = 0;
    for (int level = 1, w = width, h = height; level < levels; ++level) {
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        total += static_cast<size_t>(w) * h * channels;
    }
    // Sized once before the loop, because source later points into scratch and a resize could move
    // the memory it reads.
    scratch.resize(total);
    std::vector<uint8_t> level;
    const uint8_t* source = pixels;
    size_t at = 0;
    for (int l = 0, w = width, h = height; l < levels; ++l) {
        if (replace)
            glTexSubImage2D(GL_TEXTURE_2D, l, 0, 0, w, h, format, GL_UNSIGNED_BYTE, source);
        else
            glTexImage2D(GL_TEXTURE_2D, l, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, source);
        if (l + 1 == levels) break;
        HalveImage(source, w, h, channels, level);
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        std::copy(level.begin(), level.end(), scratch.begin() + static_cast<std::ptrdiff_t>(at));
        source = scratch.data() + at;
        at += level.size();
    }
    // Without this cap, a texture sent with one level would be incomplete under a mipmap filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
}
