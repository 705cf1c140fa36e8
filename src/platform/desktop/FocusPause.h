#pragma once
// What the window does when it loses and regains the focus: the game pauses as the settings panel
// pauses it (GameManager::isPaused) and a held finger is lifted (its release would go to the other
// window); on return the pause flag is restored as it was, so a settings panel or shop that was
// open keeps the game paused. Repeated notices of the same change are ignored. Losing the focus
// also saves what is not yet saved and waits for that write.
#include "platform/Math.h"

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
    bool pausedBefore = false;
};
