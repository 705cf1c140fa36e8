#pragma once
// Turns a decorative object about the vertical axis, one full turn every `duration` seconds, for as
// long as it is enabled. Each turn starts from the yaw the object has at that moment; the tilt (x and
// z angles) is kept.
#include "engine/Component.h"
#include "engine/Routine.h"

class Transform;

class Spin : public ComponentBase<Spin> {
  public:
    /// The object's own transform, taken when enabled.
    Transform* thisT = nullptr;
    /// Seconds per full turn (greater than 0).
    float duration = 4.0f;

    void OnEnable() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    Routine Turn();
    RoutineHandle turning;
};
