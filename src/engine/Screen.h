#pragma once
// The screen the game is laid out on, in reference units (y up from the bottom-left): 1080 wide,
// as tall as the display's shape makes it. The game was designed for the 1080 x 1920 reference
// (16:9); a taller phone (up to 21:9) or a 4:3 tablet gets a taller or shorter screen of the same
// width, as a canvas scaler matching the reference width gives: the 3D view keeps its horizontal
// framing on a taller screen and shows more table, keeps its vertical framing on a shorter one and
// shows more at the sides, and the interface's canvases span the screen, so elements anchored to
// an edge follow that edge. The canvases keep clear of the display's safe-area insets
// (a notch, a home bar); the 3D view extends beneath them.
//
// The renderer sets the screen from the framebuffer it draws into (PortraitView::Fit); the
// headless runner never does, so the game runs on the reference screen there.
#include "engine/Math.h"

struct Screen {
    static constexpr float referenceWidth = 1080.0f;
    static constexpr float referenceHeight = 1920.0f;
    /// The shapes laid out without bars: height / width from 4:3 to 21:9.
    static constexpr float minAspect = 4.0f / 3.0f;
    static constexpr float maxAspect = 21.0f / 9.0f;

    static float width() { return referenceWidth; }
    static float height();
    /// The insets the canvases keep clear of, in reference units.
    static float safeBottom();
    static float safeTop();
    /// The canvases' rectangle: the screen less the safe-area insets.
    static Vector2 canvasSize();
    static Vector2 canvasCenter();
    /// Changes with every Set that changes something: canvases follow it (UICanvas::FollowScreen).
    static int version();

    /// A screen of this height with these insets (clamped to sensible values).
    static void Set(float height, float insetBottom = 0.0f, float insetTop = 0.0f);
    /// Back to the reference screen (tests).
    static void Reset() { Set(referenceHeight); }
};
