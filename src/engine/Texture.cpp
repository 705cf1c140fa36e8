/*
 * Fills RGBA8 images and makes deferred ones on demand. A plain texture gets its pixels in the
 * constructor, while Deferred stores only a size and a draw function, which Ready runs when the
 * pixel array is empty. SetPixel calls Ready itself; GetPixel is const and does not, so it gives
 * clear until then. ReleasePixels empties the array, which is what makes the next Ready draw
 * again.
 */
#include "engine/Texture.h"

#include <algorithm>

#include "engine/Log.h"

namespace {
// Clamps, then adds 0.5 to round to nearest: 0.5 becomes 127.5 + 0.5, stored as 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

Texture::Texture(std::string name, int w, int h, Color fill) : name(std::move(name)), width(w), height(h) {
    const size_t texels = static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0));
    const uint8_t texel[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    pixels.resize(texels * 4);
    for (size_t i = 0; i < texels; ++i)
        std::copy(texel, texel + 4, pixels.begin() + static_cast<std::ptrdiff_t>(i * 4));
}

std::shared_ptr<Texture> Texture::Deferred(std::string name, int w, int h,
                                           std::function<std::shared_ptr<Texture>()> draw) {
    auto texture = std::make_shared<Texture>();
    texture->name = std::move(name);
    texture->width = w;
    texture->height = h;
    texture->draw = std::move(draw);
    return texture;
}

void Texture::Ready() {
    if (!draw || !pixels.empty()) return;
    const std::shared_ptr<Texture> drawn = draw();
    // The sizes must match exactly, since SetPixel and GetPixel index the array by this texture's
    // own width.
    if (!drawn || drawn->width != width || drawn->height != height ||
        drawn->pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        LogWarning("the deferred texture " + name + " was drawn at another size: it stays blank");
        // For a size above zero this leaves the array non-empty, so a failed draw is not tried
        // again on each call.
        pixels.assign(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4,
                      0);
        return;
    }
    pixels = std::move(drawn->pixels);
    nearestFilter = drawn->nearestFilter;
    mipmaps = drawn->mipmaps;
    repeat = drawn->repeat;
}

void Texture::ReleasePixels() {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    if (draw) std::vector<uint8_t>().swap(pixels);
}

void Texture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    Ready();
    if (pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

Color Texture::GetPixel(int x, int y) const {
    // A deferred texture not drawn yet reads as clear.
    if (x < 0 || y < 0 || x >= width || y >= height ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return Color(0.0f);
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}
