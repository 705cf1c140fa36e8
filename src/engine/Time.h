#pragma once
// Game time, advanced by the scene once per frame. During frame k, `time` is the game time at the
// start of that frame (the sum of the earlier frames' steps) and `frameCount` is k.
struct Time {
    static float time;
    static double timeAsDouble;
    static float deltaTime;
    static int frameCount;
    /// True while the scene runs a frame. Waits begun between frames count as begun in the last one.
    static bool inFrame;
    /// The frame a wait or delayed call begun now belongs to.
    static int currentFrame() { return inFrame ? frameCount : frameCount - 1; }

    static void Reset();
};
