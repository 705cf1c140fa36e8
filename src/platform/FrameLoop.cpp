#include "platform/FrameLoop.h"

#include "platform/Scene.h"
#include "platform/Services.h"

void Frame(Scene& scene, float dt) {
    scene.Step(dt);
    UpdateServices(dt);
}
