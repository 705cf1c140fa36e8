/*
 * Queues presses and releases as they arrive, then replays them against the scene, pairing each
 * accepted press with one release through down and held.
 */
#include "platform/FingerInput.h"

#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/PortraitView.h"
#include "platform/Scene.h"

namespace {

// Searches depth first, carrying the best hit by reference. An inactive object cuts off its whole
// subtree, and of two hits at equal distance the one visited first wins.
void Nearest(SceneObject& object, const Vector3& origin, const Vector3& direction, SceneObject*& best,
             float& bestDistance) {
    if (!object.activeInHierarchy()) return;
    for (const auto& component : object.components()) {
        auto* box = dynamic_cast<BoxCollider*>(component.get());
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

void FingerInput::Press(const Vector2& screenPoint) {
    queue.push_back({true, screenPoint});
}

void FingerInput::Release(const Vector2& screenPoint) {
    queue.push_back({false, screenPoint});
}

SceneObject* FingerInput::Raycast(Scene& scene, const Vector2& screenPoint, float* distance) {
    const Camera* camera = scene.FindObjectOfType<Camera>();
    if (!camera) return nullptr;
    Vector3 origin, direction;
    camera->ScreenPointToRay(screenPoint, origin, direction);
    SceneObject* best = nullptr;
    float bestDistance = 1e30f;
    Nearest(*scene.root(), origin, direction, best, bestDistance);
    if (distance) *distance = best ? bestDistance : -1.0f;
    return best;
}

void FingerInput::Deliver(Scene& scene) {
    // Handlers may destroy objects, but never touch this queue: walk it by index all the same.
    for (size_t i = 0; i < queue.size(); ++i) {
        const Event e = queue[i];
        if (e.press) {
            if (down) continue;
            down = true;
            // A press off the screen or on nothing still counts as down, with held null, so its
            // release is consumed without reaching an object.
            held = PortraitView::OnScreen(e.point) ? Raycast(scene, e.point) : nullptr;
            if (held) scene.FingerDown(held);
        } else {
            if (!down) continue;
            down = false;
            // held is cleared before the call, so heldObject() is already null inside the FingerUp
            // handler. The object may have been destroyed since the press, hence the IsAlive test.
            SceneObject* target = held;
            held = nullptr;
            if (target && scene.IsAlive(target)) scene.FingerUp(target);
        }
    }
    queue.clear();
}
