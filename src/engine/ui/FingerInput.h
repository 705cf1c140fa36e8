#pragma once
// The game's one finger, fed by a window's mouse or a page's touches. Presses, moves and releases
// are queued as the backend hears them and delivered at the start of the next frame, in order.
// A press goes to the first of:
//   1. the overlay layer (UIOverlay), while it covers the screen (a full-screen ad: its close
//      control closes it, elsewhere nothing);
//   2. the interface (UIInput): the topmost element under the finger takes it;
//   3. the 3D scene: the nearest active object whose box collider the ray from the main camera
//      hits (Scene::FingerDown).
// The release goes to whatever the press reached, wherever the finger is lifted. A second press
// while the finger is down is ignored (one finger). Presses on the bars beside the view reach nothing.
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

class Scene;
class SceneObject;
class UIInput;

class FingerInput {
  public:
    FingerInput();
    ~FingerInput();
    FingerInput(const FingerInput&) = delete;
    FingerInput& operator=(const FingerInput&) = delete;

    /// All take points of the reference screen (PortraitView::WindowToScreen).
    void Press(const Vector2& screenPoint);
    void Move(const Vector2& screenPoint);
    void Release(const Vector2& screenPoint);
    /// A mouse wheel turned over screenPoint by `notches` (positive: away from the user); it scrolls
    /// the scroll view under the point, as a drag would, and touches nothing else.
    void Wheel(const Vector2& screenPoint, float notches);

    /// Hands the queued events to the overlay, the interface or the scene. Frame (FrameLoop.h) calls it
    /// before the scene steps.
    void Deliver(Scene& scene);

    bool isDown() const { return down; }
    /// The 3D object the finger holds since its press (null when the press went elsewhere).
    SceneObject* heldObject() const { return held; }
    /// The interface of the scene delivered to last (null before the first delivery).
    UIInput* ui() const { return uiInput.get(); }

    /// The nearest active object whose enabled box collider the ray through screenPoint hits, seen
    /// from the scene's first active camera; null when none. distance (if given) receives the hit's.
    static SceneObject* Raycast(Scene& scene, const Vector2& screenPoint, float* distance = nullptr);

  private:
    enum class Kind { Press, Move, Release, Wheel };
    enum class Target { None, Overlay, Interface, Scene };
    struct Event {
        Kind kind;
        Vector2 point;
        float notches = 0.0f;
    };
    void PressAt(Scene& scene, const Vector2& point);

    std::vector<Event> queue;
    std::unique_ptr<UIInput> uiInput;
    Scene* uiScene = nullptr;
    Ref<SceneObject> held;
    Target target = Target::None;
    bool down = false;
};
