#pragma once
// A panel that opens over another takes no touch for its first moments: a finger already on its way
// to a button of the panel below must not land on whatever the new panel put there. Put on the
// panel's root; every Button under it ignores touches (and reports itself not interactable) until
// `duration` seconds of game time have passed since the panel was shown.
#include "engine/Component.h"

class SceneObject;

class TouchGuard : public ComponentBase<TouchGuard> {
  public:
    float duration = 0.5f;

    void OnEnable() override;
    /// Shown less than `duration` seconds ago.
    bool Blocking() const;

    /// Some active guard on the object or one of its ancestors is blocking.
    static bool Guards(const SceneObject* object);

  private:
    float shownAt = 0.0f;
};
