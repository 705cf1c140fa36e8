// The money bag: a sack of cloth tied at the neck, with a gold coin on its front, on a flight frame
// that faces the camera. The frame's local x runs to the right of the screen, its local z up the
// screen and its local y away from the camera, so that the bag's bobbing on local z moves it up
// and down the screen and its flight on local x moves it across.
#include "scene/MoneyBagScene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "board/Pattern.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "flow/GameManager.h"
#include "scene/Primitives.h"
#include "scene/StageScene.h"
#include "ui/MoneyFly.h"
#include "ui/UIManager.h"

namespace {

const Color kSackColor = Color32(196, 150, 98);
const Color kTieColor = Color32(150, 96, 70);
const Color kCoinColor = Color32(250, 200, 70);
constexpr float kModelScale = 1.25f;

// Meshes are built upright (+y) and facing +z, then turned so that up is the bag's +z and the front
// faces the camera (-y).
glm::mat4 Upright() {
    return glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f));
}

MeshPtr SackMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "MoneyBagSack";
    const glm::mat4 up = Upright();
    // The belly: a squashed sphere.
    Primitives::Append(
        *mesh, *Primitives::Sphere(0.5f, 10, 7),
        up * glm::scale(glm::translate(glm::mat4(1.0f), {0.0f, -0.1f, 0.0f}), {1.0f, 0.9f, 0.8f}));
    // The gathered neck and the flared top above the tie.
    Primitives::Append(*mesh, *Primitives::Frustum(0.2f, 0.12f, 0.22f, 8),
                       up * glm::translate(glm::mat4(1.0f), {0.0f, 0.42f, 0.0f}));
    Primitives::Append(*mesh, *Primitives::Frustum(0.12f, 0.24f, 0.16f, 8),
                       up * glm::translate(glm::mat4(1.0f), {0.0f, 0.6f, 0.0f}));
    mesh->Finish();
    return mesh;
}

SceneObject* AddPart(Scene& scene, const char* name, SceneObject& parent, MeshPtr mesh, Color color) {
    SceneObject* part = scene.CreateObject(name, parent.transform());
    auto* renderer = part->AddComponent<MeshRenderer>();
    renderer->mesh = std::move(mesh);
    renderer->sharedMaterial = MakeMaterial(name, color);
    return part;
}

// The flight frame in front of the camera (see the file comment): a child of the camera, so that
// the flight keeps its place on the screen in every view and the bag is off the screen at both
// ends of its flight. Without a camera, in front of the game view.
void PlaceFlightFrame(Scene& scene, SceneObject& frame) {
    const Vector3 right(1.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f), forward(0.0f, 0.0f, -1.0f);
    Quaternion rotation = glm::quat_cast(glm::mat3(right, forward, up));
    Vector3 position = forward * MoneyBagLayout::kPlaneDistance + up * MoneyBagLayout::kPlaneLift;
    if (Camera* camera = scene.FindObjectOfType<Camera>(true)) {
        frame.transform()->SetParent(camera->transform(), false);
    } else {
        const CameraView& view = StageLayout::kGameView;
        const Quaternion look = QuaternionFromEuler(Vector3(-view.pitch, 180.0f, 0.0f));
        rotation = look * rotation;
        position = view.position + look * position;
    }
    frame.transform()->SetLocalRotation(rotation);
    frame.transform()->SetLocalPosition(position);
    frame.transform()->SetLocalScale(Vector3(MoneyBagLayout::kPlaneScale));
}

}  // namespace

void BuildMoneyBag(Scene& scene, SceneObject& game) {
    SceneObject* frame = scene.CreateObject("moneyBagFlight", game.transform());
    PlaceFlightFrame(scene, *frame);

    SceneObject* bag = scene.CreateObject("moneyBag", frame->transform());
    auto* fly = bag->AddComponent<MoneyFly>();
    bag->transform()->SetLocalPosition(fly->startingPosition);
    // The model is drawn larger than the flight's units, so that the bag reads well at the top of
    // the view and is easy to hit.
    auto* collider = bag->AddComponent<BoxCollider>();
    collider->center = Vector3(0.0f, 0.0f, 0.1f) * kModelScale;
    collider->size = Vector3(1.3f, 1.0f, 1.5f) * kModelScale;
    SceneObject* model = scene.CreateObject("moneyBagModel", bag->transform());
    model->transform()->SetLocalScale(Vector3(kModelScale));

    SceneObject* sack = AddPart(scene, "moneyBagSack", *model, SackMesh(), kSackColor);
    // The sack faces the camera, away from the light above: a little glow of its own keeps it warm.
    sack->GetComponent<MeshRenderer>()->sharedMaterial->emission = 0.3f;
    SceneObject* tie =
        AddPart(scene, "moneyBagTie", *model, Primitives::Torus(0.15f, 0.05f, 10, 5), kTieColor);
    tie->transform()->SetLocalPosition(Vector3(0.0f, 0.0f, 0.5f));
    tie->transform()->SetLocalEulerAngles(Vector3(90.0f, 0.0f, 0.0f));  // around the neck (local z)
    // The coin mark on the front: a disc facing the camera, a little proud of the belly.
    SceneObject* coin =
        AddPart(scene, "moneyBagCoin", *model, Primitives::Cylinder(0.22f, 0.06f, 12), kCoinColor);
    coin->transform()->SetLocalPosition(Vector3(0.0f, -0.42f, -0.08f));
    coin->GetComponent<MeshRenderer>()->sharedMaterial->emission = 0.25f;

    // Hidden until an item in the bag's list starts.
    bag->SetActive(false);

    if (Pattern* board = GameManager::Instance()->currentPattern) board->coinFly = fly;
    if (auto* ui = scene.FindObjectOfType<UIManager>(true)) ui->coinFly = bag;
}
