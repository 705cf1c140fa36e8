#include "ports/FrameLoop.h"

#include "engine/Scene.h"
#include "engine/ui/FingerInput.h"
#include "ports/AdNetworkPort.h"
#include "ports/Services.h"

void Frame(Scene& scene, float dt) {
    // A phone suspends the game under a full-screen ad; the ad itself still counts its seconds.
    if (AdNetwork().IsFullScreenAdShown())
        scene.StepStopped();
    else
        scene.Step(dt);
    UpdateServices(dt);
}

void Frame(Scene& scene, float dt, FingerInput* input, FrameRenderer* renderer) {
    if (input) input->Deliver(scene);
    Frame(scene, dt);
    if (renderer) renderer->Render(scene);
}
