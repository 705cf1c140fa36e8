/*
 * Copies pixels out of the bound framebuffer into a top-down RGBA image, hands such images to the
 * PNG writer, and owns an offscreen framebuffer whose colour and depth live in renderbuffers. An
 * empty rectangle yields an empty image, which the PNG step then rejects with a log line. A read
 * takes whatever framebuffer is bound, so a target has to be bound before drawing into it or
 * reading from it.
 */
#include "render/GLCapture.h"

#include <cstring>

#include "engine/ImageWrite.h"
#include "engine/Log.h"

PixelImage ReadFramebuffer(int x, int y, int width, int height) {
    PixelImage image;
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
    // Rows arrive as exactly width * 4 bytes with no padding, which the row offsets below count
    // on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    image.pixels.resize(raw.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // GL writes the bottom row first, so the order is reversed: for height 3, image row 0 comes
    // from raw row 2.
    for (int r = 0; r < height; ++r)
        std::memcpy(&image.pixels[static_cast<size_t>(r) * row],
                    &raw[static_cast<size_t>(height - 1 - r) * row], row);
    return image;
}

bool WritePng(const std::string& path, const PixelImage& image) {
    if (image.width <= 0 || image.height <= 0) {
        LogError("screenshot " + path + ": nothing to write");
        return false;
    }
    std::string error;
    if (!WritePng(path, image.width, image.height, image.pixels, &error)) {
        LogError("screenshot " + path + ": " + error);
        return false;
    }
    return true;
}

GLRenderTarget::~GLRenderTarget() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
}

bool GLRenderTarget::Create(int width, int height) {
    w = width;
    h = height;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    // Asked while fbo is still bound, since the check speaks of the bound framebuffer; the default
    // one is bound again whatever the answer.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) LogError("offscreen render target is not complete");
    return complete;
}

void GLRenderTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

void GLRenderTarget::BindDefault() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
