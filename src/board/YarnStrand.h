#pragma once
// A strand of yarn drawn from a ball to the needles: a unit cylinder along its local y axis that is
// stretched, turned and placed every frame between two moving ends. Only the drawing follows the
// ends; the strand is shown and hidden (its renderer enabled or not) by the stitch engine.
#include "engine/Component.h"
#include "engine/Math.h"

class MeshRenderer;
class Transform;

class YarnStrand : public ComponentBase<YarnStrand> {
  public:
    /// Where the strand leaves (the ball) and where it arrives (the needles); either may be null.
    Transform* from = nullptr;
    Transform* to = nullptr;
    /// World offsets added to the two ends (the top of the ball, the crossing of the needles).
    Vector3 fromOffset{0.0f};
    Vector3 toOffset{0.0f};

    void Awake() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;

    /// Places the strand between the two ends now.
    void Follow();

  private:
    MeshRenderer* renderer = nullptr;
};
