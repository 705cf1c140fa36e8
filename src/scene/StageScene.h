#pragma once
// Placement of the table and the camera's views (scene units; table top at y = 0, the player at
// the near side -z, the customer behind the far side +z).
#include "engine/Math.h"

struct CameraView {
    Vector3 position{0.0f};
    /// Degrees below the horizontal, looking towards +z.
    float pitch = 0.0f;
    /// Vertical field of view, degrees.
    float fieldOfView = 40.0f;
};

namespace StageLayout {

/// Steeply down at the item being knitted, the ball row along the bottom of the screen.
inline const CameraView kGameView{Vector3(0.0f, 4.2f, -0.1f), 62.0f, 42.0f};
/// Across the table at the customer.
inline const CameraView kMenuView{Vector3(0.0f, 2.7f, -2.0f), 24.0f, 44.0f};
/// The table: its top at y = 0.
inline const Vector3 kTableSize(5.6f, 0.3f, 5.6f);
inline const Vector3 kTableCenter(0.0f, -0.15f, 2.0f);

}  // namespace StageLayout
