/*
 * Steps the scene, then the services; the longer overload adds optional input before that and
 * optional drawing after.
 */
#include "platform/FrameLoop.h"

#include "platform/FingerInput.h"
#include "platform/Scene.h"
#include "platform/Services.h"

void Frame(Scene& scene, float dt) {
    scene.Step(dt);
    UpdateServices(dt);
}

void Frame(Scene& scene, float dt, FingerInput* input, FrameRenderer* renderer) {
    if (input) input->Deliver(scene);
    Frame(scene, dt);
    if (renderer) renderer->Render(scene);
}
