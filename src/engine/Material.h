#pragma once
// How a surface looks: a colour, an optional main texture and a blend mode. Materials are shared
// between renderers; a renderer may also carry its own colour over its shared material.
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Texture.h"

enum class BlendMode { Opaque, Transparent, Additive };

struct Material {
    std::string name;
    Color color{1.0f};
    TexturePtr mainTexture;
    BlendMode blend = BlendMode::Opaque;
    /// Soft wrap lighting for yarn and cloth; 0 is plain lambert.
    float softness = 0.5f;
    /// Adds this much of the colour regardless of light (glowing coins, effects).
    float emission = 0.0f;
    bool unlit = false;
    bool doubleSided = false;

    Material() = default;
    Material(std::string name, Color color) : name(std::move(name)), color(color) {}
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(std::string name, Color color, BlendMode blend = BlendMode::Opaque) {
    auto m = std::make_shared<Material>(std::move(name), color);
    m->blend = blend;
    return m;
}
