#pragma once
// Pixels out of GL: reading the framebuffer for screenshots and tests, writing PNG files, and an
// offscreen target to render into at a fixed size.
#include <cstdint>
#include <string>
#include <vector>

#include "render/GLHeaders.h"

/// An RGBA8 image, rows from the top.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

/// The rectangle (x, y from the bottom-left, as GL counts) of the bound framebuffer, flipped so that
/// rows run from the top.
PixelImage ReadFramebuffer(int x, int y, int width, int height);
/// Writes a PNG; false (logged) when the file cannot be written.
bool WritePng(const std::string& path, const PixelImage& image);

/// A framebuffer object with a colour and a depth buffer. Bind, draw, read.
class GLRenderTarget {
  public:
    GLRenderTarget() = default;
    ~GLRenderTarget();
    GLRenderTarget(const GLRenderTarget&) = delete;
    GLRenderTarget& operator=(const GLRenderTarget&) = delete;

    /// False (logged) when the driver refuses the target.
    bool Create(int width, int height);
    void Bind() const;
    static void BindDefault();
    int width() const { return w; }
    int height() const { return h; }

  private:
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
};
