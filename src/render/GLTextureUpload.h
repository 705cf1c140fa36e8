#pragma once
// Uploads of 8-bit textures with their mipmap chains computed here, each level the 2x2 average of
// the one above (what glGenerateMipmap does): a software renderer runs glGenerateMipmap as a blit
// through a shader it compiles for every texture format, which a game's first frame pays for.
#include <cstdint>
#include <vector>

#include "render/GLHeaders.h"

/// The sizes of the levels below a width x height image, down to 1 x 1 (each half of the one
/// above, rounded down, at least 1).
int MipLevelCount(int width, int height);

/// The level below a width x height image of `channels` bytes a texel: the average of each 2x2
/// block (at an odd edge the last row or column counts twice), rounded to nearest.
void HalveImage(const uint8_t* pixels, int width, int height, int channels, std::vector<uint8_t>& out);

/// Uploads pixels (rows tightly packed) to the bound GL_TEXTURE_2D as level 0 and, with mipmaps,
/// every level below it. With `replace` the texture already holds an image of this size and
/// format: its levels are overwritten in place. scratch holds the levels between calls.
void UploadTexture2D(GLint internalFormat, GLenum format, int channels, int width, int height,
                     const uint8_t* pixels, bool mipmaps, bool replace, std::vector<uint8_t>& scratch);
