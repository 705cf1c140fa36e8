#pragma once
// What a backend does when it loses and regains the focus: a held finger is lifted (its release
// would go to the other window) and the scene hears the change as a platform notice
// (Scene::ApplicationFocus), which the game's components handle. Repeated notices of the same
// change are passed on once. Losing the focus also saves what is not yet saved and waits for that
// write.
#include "engine/Math.h"

class Scene;
class FingerInput;

class FocusPause {
  public:
    /// cursor: where the finger is lifted, on the reference screen.
    void Lost(Scene& scene, FingerInput& finger, const Vector2& cursor);
    void Regained(Scene& scene);
    bool focused() const { return hasFocus; }

  private:
    bool hasFocus = true;
};
