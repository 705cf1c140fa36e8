#pragma once
// Touches on the interface. The window and web builds feed the finger here first, in
// reference-screen coordinates; when PointerDown returns false no interface element was hit and the
// touch goes on to the 3D scene (colliders).
//
// Hit-testing walks what is drawn from the top: the first shown Image or Text with raycastTarget
// whose rectangle (inside any scroll viewport) holds the point stops the touch, and the touch goes
// to the nearest Button on that object or above it. A button that is not interactable, or a panel
// without a button, swallows the touch without acting. A finger lifted over the same button it went
// down on clicks it; a finger that dragged a scroll view scrolls it and does not click.
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/UIDrawList.h"

class Scene;
class SceneObject;
class Button;
class ScrollView;

class UIInput {
  public:
    explicit UIInput(Scene& scene) : scene(scene) {}

    /// The object whose graphic is topmost under the point, or nullptr.
    SceneObject* Raycast(Vector2 point);
    /// The button that a touch at point would act on (interactive), or nullptr.
    Button* HitTest(Vector2 point);

    /// True when the touch landed on the interface (it must not reach the 3D scene).
    bool PointerDown(Vector2 point);
    void PointerMove(Vector2 point);
    /// True when the touch had gone down on the interface.
    bool PointerUp(Vector2 point);
    /// A mouse wheel over point: the scroll view under it moves by `notches` steps, as a drag would
    /// (positive notches show what lies above). True when a scroll view took it.
    bool Scroll(Vector2 point, float notches);

    /// Reference pixels one wheel notch scrolls.
    float wheelStep = 140.0f;

    /// The button held by the finger, or nullptr.
    Button* pressedButton() const;

    /// Distance in reference pixels a finger must move before it drags a scroll view.
    float dragThreshold = 24.0f;

    /// The nearest button on the object or its ancestors.
    static Button* ButtonOf(SceneObject* object);

  private:
    Scene& scene;
    UIDrawList drawList;
    Ref<Button> pressed;
    Ref<ScrollView> dragTarget;
    Vector2 downPoint{0.0f};
    Vector2 lastPoint{0.0f};
    bool down = false;
    bool dragging = false;
};
