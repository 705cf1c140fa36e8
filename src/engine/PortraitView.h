#pragma once
// The portrait framing shared by every window backend: the game is laid out on the 1080 x 1920
// reference screen, and a window of another shape shows it as large as fits, centred, with bars.
#include "engine/Math.h"

struct PortraitView {
    // The game's rectangle in framebuffer pixels, origin at the bottom-left (as glViewport takes it).
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    /// The largest rectangle of the reference aspect that fits a framebuffer, centred.
    static PortraitView Fit(int framebufferWidth, int framebufferHeight);
    /// A point of the window (pixels from the top-left, as mouse and touch report them) on the
    /// reference screen (x right, y up from the bottom-left). windowScale = framebuffer pixels per
    /// window unit (2 on a high-density display). Points on the bars fall outside [0, 1080] x [0, 1920].
    Vector2 WindowToScreen(const Vector2& windowPoint, int framebufferHeight, float windowScale = 1.0f) const;
    /// A point of the reference screen in framebuffer pixels from the bottom-left.
    Vector2 ScreenToFramebuffer(const Vector2& screenPoint) const;
    static bool OnScreen(const Vector2& screenPoint);
};
