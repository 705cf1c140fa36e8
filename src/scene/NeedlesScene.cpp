// The knitting tools and the stitch engine.
//
// Layout (scene units, as the board part: the game view looks down the table towards +z): the
// needles are moved by the stitch engine onto the stitch being knitted; they stand up from the
// table, leaning away from the viewer and crossing at their tips. The strands run from the top of
// each ball to the needles' crossing. The effects sit over the zoomed item's window.
#include "scene/NeedlesScene.h"

#include <cmath>
#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "board/NodeMatrix.h"
#include "board/RemoveTool.h"
#include "board/YarnStrand.h"
#include "engine/Animator.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIRect.h"
#include "scene/InterfaceBlocks.h"
#include "scene/Primitives.h"

namespace {

// A needle mesh (the shop's skins and the default pair alike) has its point at the origin and its
// shaft along +y, about 0.58 long; both needles are drawn a little larger than that.
constexpr float kNeedleScale = 1.25f;
constexpr float kNeedleTip = 0.06f;
constexpr float kNeedleLength = 0.48f;
constexpr float kNeedleRadius = 0.011f;
constexpr float kNeedleKnob = 0.026f;

// The two needles' rest poses (Euler degrees) and places under the needles object: both lean away
// from the viewer, one to each side, tips together.
const Vector3 kLeftRest(30.0f, 0.0f, 38.0f);
const Vector3 kRightRest(30.0f, 0.0f, -38.0f);
const Vector3 kLeftPlace(-0.012f, 0.02f, 0.0f);
const Vector3 kRightPlace(0.012f, 0.02f, 0.0f);
// The knitting wiggle: one stroke per clip, the needles rocking against each other.
constexpr float kWiggleLength = 0.4f;
constexpr float kWiggleDegrees = 7.0f;
constexpr float kWiggleLift = 0.012f;

// Where the strands meet the needles, and where they leave the balls (world offsets).
const Vector3 kStrandAtNeedles(0.0f, 0.08f, 0.03f);
const Vector3 kStrandAtBall(0.0f, 0.1f, 0.0f);
constexpr float kStrandRadius = 0.007f;
constexpr int kStrandCount = 4;  // one per colour index, 0 (never knitted) to 3

// The zoomed item's window in the board's frame (board part): effects hover over its centre.
const Vector3 kItemWindowCentre(-0.93f, 0.2f, 2.3f);

glm::mat4 At(const Vector3& position) {
    return glm::translate(glm::mat4(1.0f), position);
}

MaterialPtr ToolMaterial(const char* name, Color color, float softness) {
    MaterialPtr m = MakeMaterial(name, color);
    m->softness = softness;
    return m;
}

void PoseNeedles(SceneObject& needles, float wiggle) {
    // wiggle from -1 to 1: the left needle rocks forward while the right one rocks back.
    if (needles.childCount() < 2) return;
    Transform* left = needles.GetChild(0)->transform();
    Transform* right = needles.GetChild(1)->transform();
    const float swing = kWiggleDegrees * wiggle;
    left->SetLocalEulerAngles(kLeftRest + Vector3(swing, 0.0f, -0.5f * swing));
    right->SetLocalEulerAngles(kRightRest + Vector3(-swing, 0.0f, -0.5f * swing));
    left->SetLocalPosition(kLeftPlace + Vector3(0.0f, kWiggleLift * std::fmax(wiggle, 0.0f), 0.0f));
    right->SetLocalPosition(kRightPlace + Vector3(0.0f, kWiggleLift * std::fmax(-wiggle, 0.0f), 0.0f));
}

// "Idle" holds the rest pose; "Knitting" loops the wiggle while the bool "IsOn" is set.
AnimatorControllerPtr NeedlesController() {
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "Needles";
    AnimationClip idle;
    idle.name = "Idle";
    idle.length = 0.0f;
    idle.sample = [](SceneObject& target, float) { PoseNeedles(target, 0.0f); };
    controller->states.push_back(idle);
    AnimationClip knitting;
    knitting.name = "Knitting";
    knitting.length = kWiggleLength;
    knitting.loop = true;
    knitting.sample = [](SceneObject& target, float t) {
        PoseNeedles(target, std::sin(2.0f * kPi * t / kWiggleLength));
    };
    controller->states.push_back(knitting);
    AnimatorTransition on;
    on.from = "Idle";
    on.boolParam = "IsOn";
    on.boolValue = true;
    on.to = "Knitting";
    controller->transitions.push_back(on);
    AnimatorTransition off;
    off.from = "Knitting";
    off.boolParam = "IsOn";
    off.boolValue = false;
    off.to = "Idle";
    controller->transitions.push_back(off);
    controller->defaultState = "Idle";
    return controller;
}

SceneObject* BuildStick(Scene& scene, SceneObject& rig, NodeMatrix& engine) {
    SceneObject* stick = scene.CreateObject("Needles", rig.transform());
    const MeshPtr mesh = BuildNeedleMesh();
    const MaterialPtr material = ToolMaterial("NeedleDefault", Color32(214, 168, 120), 0.3f);
    for (const char* name : {"NeedleLeft", "NeedleRight"}) {
        SceneObject* needle = scene.CreateObject(name, stick->transform());
        needle->transform()->SetLocalScale(Vector3(kNeedleScale));
        auto* renderer = needle->AddComponent<MeshRenderer>();
        renderer->mesh = mesh;
        renderer->sharedMaterial = material;
    }
    PoseNeedles(*stick, 0.0f);
    // Nothing to knit before the first item: the needles show when the stitch engine resets.
    stick->SetActive(false);
    auto* animator = stick->AddComponent<Animator>();
    animator->controller = NeedlesController();
    engine.stick = stick;
    engine.stickAnimator = animator;
    return stick;
}

void BuildStrands(Scene& scene, SceneObject& rig, SceneObject& stick, NodeMatrix& engine) {
    const MeshPtr mesh = Primitives::Cylinder(kStrandRadius, 1.0f, 6, false);
    const MaterialPtr material = ToolMaterial("YarnStrand", Color(1.0f), 0.9f);
    for (int i = 0; i < kStrandCount; ++i) {
        SceneObject* rope = scene.CreateObject("Rope" + std::to_string(i), rig.transform());
        auto* renderer = rope->AddComponent<MeshRenderer>();
        renderer->mesh = mesh;
        renderer->sharedMaterial = material;
        renderer->SetEnabled(false);
        auto* strand = rope->AddComponent<YarnStrand>();
        // Colour index i is carried by ball i - 1; index 0 has no ball and leaves from the middle one.
        SceneObject* ball = scene.Find("Ball" + std::to_string(i == 0 ? 1 : i - 1));
        strand->from = ball ? ball->transform() : nullptr;
        strand->to = stick.transform();
        strand->fromOffset = kStrandAtBall;
        strand->toOffset = kStrandAtNeedles;
        engine.ropeList.push_back(renderer);
    }
}

void BuildUnpickTool(Scene& scene, SceneObject& rig, NodeMatrix& engine) {
    SceneObject* hook = scene.CreateObject("UnpickTool", rig.transform());
    SceneObject* body = scene.CreateObject("CrochetHook", hook->transform());
    body->transform()->SetLocalEulerAngles(Vector3(35.0f, 0.0f, -20.0f));
    body->transform()->SetLocalScale(Vector3(1.6f));
    auto* renderer = body->AddComponent<MeshRenderer>();
    renderer->mesh = BuildCrochetHookMesh();
    renderer->sharedMaterial = ToolMaterial("CrochetHook", Color32(170, 186, 204), 0.25f);
    hook->SetActive(false);
    engine.removeTool = hook;
}

SceneObject* BuildEffect(Scene& scene, SceneObject& rig, const char* name, Vector3 at, Color start,
                         float rate, float lifetime, float speed, float spread, float size, Vector3 gravity) {
    SceneObject* effect = scene.CreateObject(name, rig.transform());
    effect->transform()->SetPosition(at);
    auto* particles = effect->AddComponent<ParticleSystem>();
    particles->startColor = start;
    particles->endColor = Color(start.r, start.g, start.b, 0.0f);
    particles->emissionRate = rate;
    particles->lifetime = lifetime;
    particles->speed = speed;
    particles->spread = spread;
    particles->startSize = size;
    particles->gravity = gravity;
    particles->loop = true;
    particles->material = MakeMaterial(std::string(name) + "Material", Color(1.0f), BlendMode::Additive);
    particles->ReserveParticles();
    effect->SetActive(false);
    return effect;
}

void BuildUndoButton(Scene& scene, SceneObject& parent) {
    // Sorting order 0 and built before the interface part: the HUD's canvases and popups draw over
    // the button and take the touches above it.
    UICanvas* canvas =
        UICanvas::Create(scene, "KnitToolCanvas", &parent, SortingOrder(CanvasOrder::KnitTools));
    // Bottom right, above the yarn balls and below the item being knitted.
    Button* button =
        MakeButton(scene, "undoButton", canvas->sceneObject()->GetComponent<UIRect>(), {1.0f, 0.0f},
                   {-40.0f, 350.0f}, {160.0f, 160.0f}, Color32(255, 244, 236), "", 0, kLabelInk, kDiscButton);
    auto* tool = button->sceneObject()->AddComponent<RemoveTool>();
    button->onPress.AddCall(tool, &RemoveTool::OnClick);
    button->onRelease.AddCall(tool, &RemoveTool::OnRelease);

    BuildUndoFace(scene, RectOf(button), Color32(255, 244, 236), Color32(120, 84, 96));
}

}  // namespace

void BuildUndoFace(Scene& scene, UIRect* button, Color plate, Color ink) {
    UIRect* wide = PlaceRect(scene, "undoLabelPlate", button, {0.5f, 0.5f}, {0, 0}, {176, 84});
    AddImage(wide, plate, 42.0f);
    UIRect* label = UIRect::Create(scene, "undoLabel", wide);
    label->Stretch(8, 2, 8, 2);
    AddText(label, "Undo", 72, ink, false);
}

MeshPtr BuildNeedleMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "NeedleDefault";
    Primitives::Append(*mesh, *Primitives::Frustum(0.0f, kNeedleRadius, kNeedleTip, 8, false),
                       At(Vector3(0.0f, kNeedleTip * 0.5f, 0.0f)));
    Primitives::Append(*mesh, *Primitives::Cylinder(kNeedleRadius, kNeedleLength, 8, false),
                       At(Vector3(0.0f, kNeedleTip + kNeedleLength * 0.5f, 0.0f)));
    Primitives::Append(*mesh, *Primitives::Sphere(kNeedleKnob, 8, 6),
                       At(Vector3(0.0f, kNeedleTip + kNeedleLength + kNeedleKnob * 0.6f, 0.0f)));
    mesh->Finish();
    return mesh;
}

MeshPtr BuildCrochetHookMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "CrochetHook";
    // The hook: a small ring standing on its edge at the tip, opening to one side.
    glm::mat4 ring = At(Vector3(0.008f, 0.012f, 0.0f));
    ring = glm::rotate(ring, glm::radians(90.0f), Vector3(1.0f, 0.0f, 0.0f));
    Primitives::Append(*mesh, *Primitives::Torus(0.011f, 0.0045f, 10, 4), ring);
    Primitives::Append(*mesh, *Primitives::Cylinder(0.007f, 0.42f, 8, false), At(Vector3(0.0f, 0.22f, 0.0f)));
    // The flat thumb rest halfway up, then the handle.
    Primitives::Append(*mesh, *Primitives::RoundedBox(Vector3(0.03f, 0.07f, 0.01f), 0.004f, 1),
                       At(Vector3(0.0f, 0.2f, 0.0f)));
    Primitives::Append(*mesh, *Primitives::Cylinder(0.012f, 0.16f, 8, true), At(Vector3(0.0f, 0.36f, 0.0f)));
    mesh->Finish();
    return mesh;
}

NodeMatrix* BuildNeedles(Scene& scene, SceneObject& board) {
    // Not under the board, whose children go at every level start, and not in the board's mirrored
    // table space either (the shop's needle skins are one-sided): under the scene's top object, in
    // plain world placement. The stitch engine puts the needles on stitches by world position.
    Transform* top = board.transform();
    while (top->parent()) top = top->parent();
    SceneObject* rig = scene.CreateObject("NodeMatrix", top);
    auto* engine = rig->AddComponent<NodeMatrix>();

    SceneObject* stick = BuildStick(scene, *rig, *engine);
    BuildStrands(scene, *rig, *stick, *engine);
    BuildUnpickTool(scene, *rig, *engine);
    // Speed lines rising over the item while the auto power-up knits; gold sparks during a gold rush.
    // The item's window is given in the board's own frame.
    const Transform* frame = board.transform()->parent();
    const Vector3 over = frame ? frame->TransformPoint(kItemWindowCentre) : kItemWindowCentre;
    engine->speedParticles = BuildEffect(scene, *rig, "speedParticles", over, Color(0.75f, 0.95f, 1.0f, 0.9f),
                                         45.0f, 0.45f, 1.4f, 0.35f, 0.025f, Vector3(0.0f));
    engine->goldRushParticles = BuildEffect(scene, *rig, "goldRushParticles", over, Color32(255, 208, 64),
                                            30.0f, 1.0f, 0.7f, 1.0f, 0.035f, Vector3(0.0f, -0.6f, 0.0f));
    BuildUndoButton(scene, *top->sceneObject());
    return engine;
}
