#pragma once
// An RGBA8 image in memory. Textures are built in code (src/scene) and shared by materials; the
// renderer uploads a texture again whenever its version changes.
//
// A deferred texture (a sprite the interface may never show, such as most item icons and the shop's
// art) knows its size at once and is drawn the first time its pixels are needed: whatever reads
// them calls Ready() first. Its pixels may be freed again (ReleasePixels, as the renderer does once
// they are uploaded) and are then drawn again when next needed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4, rows from the top
    bool nearestFilter = false;   // pixel art keeps crisp edges
    // Off for textures never drawn smaller than their texels: sampled without a mipmap chain,
    // which costs a software renderer a good part of a full-screen surface's fill.
    bool mipmaps = true;
    bool repeat = false;
    uint32_t version = 1;

    Texture() = default;
    Texture(std::string name, int w, int h, Color fill = Color(1.0f));
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    void Touch() { ++version; }

    /// A texture of w x h texels whose pixels `draw` makes when first needed: it returns a texture of
    /// that size, whose pixels and sampling flags are taken.
    static std::shared_ptr<Texture> Deferred(std::string name, int w, int h,
                                             std::function<std::shared_ptr<Texture>()> draw);
    /// Draws a deferred texture's pixels if they are not there; nothing for other textures.
    void Ready();
    bool isDeferred() const { return static_cast<bool>(draw); }
    /// Frees a deferred texture's pixels (Ready draws them again); nothing for other textures.
    void ReleasePixels();

  private:
    std::function<std::shared_ptr<Texture>()> draw;
};

using TexturePtr = std::shared_ptr<Texture>;
