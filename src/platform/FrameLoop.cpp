#include "platform/FrameLoop.h"

#include "platform/Scene.h"

void Frame(Scene& scene, float dt) {
    scene.Step(dt);
}
