#include "ports/FrameLoop.h"

#include "engine/Scene.h"
#include "engine/ui/FingerInput.h"
#include "ports/Services.h"

void Frame(Scene& scene, float dt) {
    scene.Step(dt);
    UpdateServices(dt);
}

void Frame(Scene& scene, float dt, FingerInput* input, FrameRenderer* renderer) {
    if (input) input->Deliver(scene);
    Frame(scene, dt);
    if (renderer) renderer->Render(scene);
}
