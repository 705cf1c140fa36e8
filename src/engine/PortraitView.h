#pragma once
// The portrait framing shared by every window backend. A portrait framebuffer from 4:3 to 21:9 is
// filled: the screen (Screen.h) is 1080 wide and as tall as the framebuffer's shape. Other shapes
// show the game as large as fits, centred, with bars: a landscape or square window shows the
// reference 1080 x 1920 screen, a phone taller than 21:9 a 21:9 one.
#include "engine/Math.h"

struct PortraitView {
    // The game's rectangle in framebuffer pixels, origin at the bottom-left (as glViewport takes it).
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The screen shown, in reference units, and the parts of it under the safe-area insets.
    float screenHeight = 1920.0f;
    float insetBottom = 0.0f;
    float insetTop = 0.0f;

    /// The largest rectangle of the reference aspect that fits a framebuffer, centred.
    /// The screen and its place in a framebuffer; the insets are the display's unsafe edges in
    /// framebuffer pixels (only what falls on the game counts).
    static PortraitView Fit(int framebufferWidth, int framebufferHeight, float insetTopPixels = 0.0f,
                            float insetBottomPixels = 0.0f);
    /// A point of the window (pixels from the top-left, as mouse and touch report them) on the
    /// reference screen (x right, y up from the bottom-left). windowScale = framebuffer pixels per
    /// window unit (2 on a high-density display). Points on the bars fall outside the screen.
    Vector2 WindowToScreen(const Vector2& windowPoint, int framebufferHeight, float windowScale = 1.0f) const;
    /// A point of the reference screen in framebuffer pixels from the bottom-left.
    Vector2 ScreenToFramebuffer(const Vector2& screenPoint) const;
    static bool OnScreen(const Vector2& screenPoint);
};
