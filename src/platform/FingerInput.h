#pragma once
// The game's one finger, fed by a window's mouse or a page's touches. Presses and releases are
// queued as the backend hears them and delivered at the start of the next frame, in order: a press
// anywhere but on the interface raycasts the box colliders from the main camera and goes to the
// nearest object hit (Scene::FingerDown); the release goes to the object the press reached, wherever
// the finger is lifted. A second press while the finger is down is ignored (one finger).
#include <vector>

#include "platform/Math.h"

class Scene;
class SceneObject;
class Camera;

class FingerInput {
  public:
    /// Both take points of the reference screen (PortraitView::WindowToScreen).
    void Press(const Vector2& screenPoint);
    void Release(const Vector2& screenPoint);

    /// Hands the queued presses and releases to the scene. Frame() calls it before the scene steps.
    void Deliver(Scene& scene);

    bool isDown() const { return down; }
    /// The object the finger holds since its press (null when the press hit nothing).
    SceneObject* heldObject() const { return held; }

    /// The nearest active object whose enabled box collider the ray through screenPoint hits, seen
    /// from the scene's first active camera; null when none. distance (if given) receives the hit's.
    static SceneObject* Raycast(Scene& scene, const Vector2& screenPoint, float* distance = nullptr);

  private:
    struct Event {
        bool press;
        Vector2 point;
    };
    std::vector<Event> queue;
    SceneObject* held = nullptr;
    bool down = false;
};
