#include "platform/headless/SimInput.h"

#include "platform/Scene.h"

namespace SimInput {

void Press(Scene& scene, SceneObject& object) {
    scene.FingerDown(&object);
}

void Release(Scene& scene, SceneObject& object) {
    scene.FingerUp(&object);
}

void Click(Scene& scene, SceneObject& object) {
    Press(scene, object);
    // The press may have destroyed or hidden it; the scene checks before delivering the release.
    Release(scene, object);
}

}  // namespace SimInput
