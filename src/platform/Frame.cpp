/*
 * Input goes first so that the step and the drawing already reflect it.
 */
#include "platform/Frame.h"

#include "platform/FingerInput.h"
#include "platform/Scene.h"

void Frame(Scene& scene, float dt, FingerInput* input, FrameRenderer* renderer) {
    if (input) input->Deliver(scene);
    scene.Step(dt);
    if (renderer) renderer->Render(scene);
}
