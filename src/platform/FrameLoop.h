#pragma once
// One frame of the game, the same for every target: the window's loop, the web page's main loop and
// the headless runner all call Frame. Only the pacing differs (vsync, requestAnimationFrame, a fixed
// step as fast as possible) and what happens around it (input before, drawing after).
class Scene;
class FingerInput;

/// Draws the scene after its step: the GL renderer in the window and web builds.
class FrameRenderer {
  public:
    virtual ~FrameRenderer() = default;
    virtual void Render(Scene& scene) = 0;
};

/// The fixed step of the headless runner, and the step the window uses when it paces at 60 Hz.
constexpr int kFramesPerSecond = 60;
constexpr float kFrameStep = 1.0f / kFramesPerSecond;

/// Advances the game by dt seconds of game time: starts new components, updates, routines, delayed
/// calls, tweens, then removes what was destroyed during the frame; then the services deliver their
/// notifications (UpdateServices).
void Frame(Scene& scene, float dt);

/// The frame of a build with a screen: the finger's presses and releases gathered since the last
/// frame go to the interface or the scene (when input is given), then Frame(scene, dt), then the
/// drawing (when renderer is given).
void Frame(Scene& scene, float dt, FingerInput* input, FrameRenderer* renderer);
