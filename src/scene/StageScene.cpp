// The stage: the shop table and the camera with its two views.
//
// The table top is at y = 0. The player stands at the near side (-z); the customer stands behind
// the far side (+z), around (0, 0, 5.2). The camera has two views, blended by its animator:
// - the game view looks steeply down the table at the item being knitted: the zoomed item fills
//   the middle of the screen (every item of the content stays within 40 to 84 percent of its
//   height and 16 to 89 percent of its width), the ball row lies along the bottom (its centres at
//   about 16 percent), leaving the top for the request bar;
// - the menu view looks across the table at the customer.
// GameManager plays "CameraGameIdle" / "CameraMenuIdle" directly and sets the triggers "StartGame"
// and "EndGame", which blend between the two views.
#include <cmath>
#include <memory>

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "scene/Primitives.h"
#include "scene/SceneParts.h"
#include "scene/StageScene.h"
#include "ui/Table.h"

namespace {

constexpr float kBlendSeconds = 0.8f;

void Apply(SceneObject& camera, const CameraView& view) {
    camera.transform()->SetLocalPosition(view.position);
    // Turned to face +z, then tipped down by the pitch.
    camera.transform()->SetLocalEulerAngles(Vector3(-view.pitch, 180.0f, 0.0f));
    if (Camera* c = camera.GetComponent<Camera>()) c->fieldOfView = view.fieldOfView;
}

AnimationClip Hold(const char* name, const CameraView& view) {
    AnimationClip clip;
    clip.name = name;
    clip.length = 1.0f;
    clip.loop = true;
    clip.sample = [view](SceneObject& camera, float) { Apply(camera, view); };
    return clip;
}

AnimationClip Blend(const char* name, const CameraView& from, const CameraView& to) {
    AnimationClip clip;
    clip.name = name;
    clip.length = kBlendSeconds;
    clip.sample = [from, to](SceneObject& camera, float t) {
        const float u = std::fmin(std::fmax(t / kBlendSeconds, 0.0f), 1.0f);
        const float k = u * u * (3.0f - 2.0f * u);
        CameraView view;
        view.position = from.position + (to.position - from.position) * k;
        view.pitch = from.pitch + (to.pitch - from.pitch) * k;
        view.fieldOfView = from.fieldOfView + (to.fieldOfView - from.fieldOfView) * k;
        Apply(camera, view);
    };
    return clip;
}

AnimatorControllerPtr CameraController() {
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "Camera";
    controller->states.push_back(Hold("CameraMenuIdle", StageLayout::kMenuView));
    controller->states.push_back(Hold("CameraGameIdle", StageLayout::kGameView));
    controller->states.push_back(Blend("CameraToGame", StageLayout::kMenuView, StageLayout::kGameView));
    controller->states.push_back(Blend("CameraToMenu", StageLayout::kGameView, StageLayout::kMenuView));
    controller->transitions.push_back({"", "StartGame", "", true, false, "CameraToGame"});
    controller->transitions.push_back({"", "EndGame", "", true, false, "CameraToMenu"});
    controller->transitions.push_back({"CameraToGame", "", "", true, true, "CameraGameIdle"});
    controller->transitions.push_back({"CameraToMenu", "", "", true, true, "CameraMenuIdle"});
    controller->defaultState = "CameraMenuIdle";
    return controller;
}

}  // namespace

void BuildStage(Scene& scene, SceneObject& game) {
    SceneObject* table = scene.CreateObject("Table", game.transform());
    table->transform()->SetLocalPosition(StageLayout::kTableCenter);
    auto* top = table->AddComponent<MeshRenderer>();
    top->mesh = Primitives::RoundedBox(StageLayout::kTableSize, 0.06f, 2);
    top->sharedMaterial = MakeMaterial("TableTop", Color32(121, 238, 255));
    top->sharedMaterial->softness = 0.3f;
    top->backdrop = true;          // still while a level is played, behind everything
    table->AddComponent<Table>();  // the background skin's texture and the level's colour

    SceneObject* camera = scene.CreateObject("Main Camera", game.transform());
    camera->AddComponent<Camera>();
    Apply(*camera, StageLayout::kMenuView);
    auto* animator = camera->AddComponent<Animator>();
    animator->controller = CameraController();
    GameManager::Instance()->cameraAnimator = animator;
}
