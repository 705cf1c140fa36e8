/*
 * Queues finger and wheel events and plays them back in order when Deliver runs. PressAt routes a
 * press once and keeps the choice in target and held; moves are passed on only to the interface,
 * and the release follows that choice. Further presses are dropped until a release clears down.
 * Wheel events need no press and change none of this state.
 */
#include "engine/ui/FingerInput.h"

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/PortraitView.h"
#include "engine/Scene.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIOverlay.h"

namespace {

// An inactive object ends its whole branch. best and bestDistance are shared through the
// recursion, and the strict comparison lets the first box visited win a tie, so a parent wins over
// its child.
void Nearest(SceneObject& object, const Vector3& origin, const Vector3& direction, SceneObject*& best,
             float& bestDistance) {
    if (!object.activeInHierarchy()) return;
    for (const auto& component : object.components()) {
        auto* box = ComponentCast<BoxCollider>(component.get());
        if (!box || !box->enabled()) continue;
        const float t = box->Raycast(origin, direction);
        if (t >= 0.0f && t < bestDistance) {
            bestDistance = t;
            best = &object;
        }
    }
    for (int i = 0; i < object.childCount(); ++i)
        Nearest(*object.GetChild(i), origin, direction, best, bestDistance);
}

}  // namespace

FingerInput::FingerInput() = default;
// Defined here, where UIInput is a complete type, because destroying the unique_ptr needs it.
FingerInput::~FingerInput() = default;

void FingerInput::Press(const Vector2& screenPoint) {
    queue.push_back({Kind::Press, screenPoint});
}

void FingerInput::Move(const Vector2& screenPoint) {
    queue.push_back({Kind::Move, screenPoint});
}

void FingerInput::Release(const Vector2& screenPoint) {
    queue.push_back({Kind::Release, screenPoint});
}

void FingerInput::Wheel(const Vector2& screenPoint, float notches) {
    queue.push_back({Kind::Wheel, screenPoint, notches});
}

SceneObject* FingerInput::Raycast(Scene& scene, const Vector2& screenPoint, float* distance) {
    const Camera* camera = scene.FindObjectOfType<Camera>();
    if (distance) *distance = -1.0f;
    if (!camera) return nullptr;
    Vector3 origin, direction;
    camera->ScreenPointToRay(screenPoint, origin, direction);
    SceneObject* best = nullptr;
    float bestDistance = 1e30f;
    Nearest(*scene.root(), origin, direction, best, bestDistance);
    if (distance && best) *distance = bestDistance;
    return best;
}

void FingerInput::PressAt(Scene& scene, const Vector2& point) {
    held = nullptr;
    target = Target::None;
    // Such a press still counts as down but has no target, so its release is used up without
    // reaching anything.
    if (!PortraitView::OnScreen(point)) return;
    if (UIOverlay* overlay = CurrentUIOverlay(); overlay && overlay->CoversScreen()) {
        target = Target::Overlay;
        overlay->Press(point);
        return;
    }
    if (uiInput->PointerDown(point)) {
        target = Target::Interface;
        return;
    }
    held = Raycast(scene, point);
    if (held) {
        target = Target::Scene;
        scene.FingerDown(held);
    }
}

void FingerInput::Deliver(Scene& scene) {
    // PressAt and the cases below use uiInput unchecked, so this has to come first; another scene
    // gets a new one.
    if (uiScene != &scene || !uiInput) {
        uiInput = std::make_unique<UIInput>(scene);
        uiScene = &scene;
    }
    // Handlers may destroy objects but never touch this queue; walk it by index all the same.
    for (size_t i = 0; i < queue.size(); ++i) {
        const Event e = queue[i];
        switch (e.kind) {
            case Kind::Press:
                // Press, Press, Release in one frame gives one press and one release: the break
                // skips this event, not the rest of the queue.
                if (down) break;
                down = true;
                PressAt(scene, e.point);
                break;
            case Kind::Move:
                if (down && target == Target::Interface) uiInput->PointerMove(e.point);
                break;
            case Kind::Wheel:
                if (UIOverlay* overlay = CurrentUIOverlay(); overlay && overlay->CoversScreen()) break;
                uiInput->Scroll(e.point, e.notches);
                break;
            case Kind::Release: {
                if (!down) break;
                down = false;
                const Target was = target;
                SceneObject* object = held.Get();
                // Cleared before the handlers run, so one that asks isDown or heldObject sees the
                // finger already lifted.
                target = Target::None;
                held = nullptr;
                if (was == Target::Interface) uiInput->PointerUp(e.point);
                if (was == Target::Scene && object) scene.FingerUp(object);
                break;
            }
        }
    }
    queue.clear();
}
