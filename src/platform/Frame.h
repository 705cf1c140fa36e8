#pragma once
// One frame of the game, the same for every target: the desktop window's loop, the web page's
// animation callback, the headless runner and the benchmarks call Frame(); only the way frames are
// paced and where input comes from differ.
class Scene;
class FingerInput;

/// Draws a scene after it stepped. The GL renderer is one; the headless runner has none.
class FrameRenderer {
  public:
    virtual ~FrameRenderer() = default;
    virtual void Render(Scene& scene) = 0;
};

/// The fixed step of the headless runner and of scripted screenshots (1/60 s of game time).
constexpr float kFixedFrameStep = 1.0f / 60.0f;

/// Delivers the input gathered since the last frame (when input is given), steps the scene by dt
/// seconds of game time, then renders it (when renderer is given).
void Frame(Scene& scene, float dt, FingerInput* input, FrameRenderer* renderer);
