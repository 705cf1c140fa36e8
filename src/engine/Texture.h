#pragma once
// An RGBA8 image in memory. Textures are built in code (src/scene) and shared by materials; the
// renderer uploads a texture again whenever its version changes.
#include <cstdint>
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
};

using TexturePtr = std::shared_ptr<Texture>;
