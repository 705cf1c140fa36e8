#pragma once
// The pacing of frames and what draws a scene after its step (the GL renderer in the window and
// web builds). One frame of the game is Frame (ports/FrameLoop.h).
class Scene;

/// Draws the scene after its step.
class FrameRenderer {
  public:
    virtual ~FrameRenderer() = default;
    virtual void Render(Scene& scene) = 0;
};

/// The fixed step of the headless runner, and the step the window uses when it paces at 60 Hz.
constexpr int kFramesPerSecond = 60;
constexpr float kFrameStep = 1.0f / kFramesPerSecond;
