#pragma once
// A finger on a named thing, as the runner's press, release and click commands deliver it. The
// finger goes down where it would on a screen: at the centre of the named object (an interface
// element's rectangle, or the main camera's view of a 3D object's collider), to whatever is
// topmost there, as the window's hit-testing finds it. A panel over a button takes the touch and
// the button gets nothing; the interface comes before the 3D scene. A hidden object gets nothing,
// nor does one whose centre is off the screen or clipped out of its scroll list, and a button that
// is not interactable does nothing, as on a screen. An object with no place on the screen at all
// (no rectangle, no collider or no camera) gets the finger itself.
//
// A release lifts the finger from whatever the press of that name reached. While the offline
// network shows a full-screen ad, a press or a tap reaches nothing (as in the window); a release
// still lifts the finger from what it held.
#include <optional>
#include <vector>

#include "app/SimCommand.h"
#include "engine/Math.h"
#include "engine/Ref.h"

class Button;
class Scene;
class SceneObject;

class SimInput {
  public:
    explicit SimInput(Scene& scene) : scene(scene) {}

    void Press(SceneObject& object);
    void Release(SceneObject& object);
    /// Press and release in the same frame: a tap.
    void Click(SceneObject& object);

    /// What a finger or ad command did; the runner and the page's hook word the failures their own way.
    enum class Outcome { Done, NoObject, NotOfflineNetwork, NoAdShown };
    /// Carries out a press, release or click on the named object, or an ads or ad command on the
    /// offline ad network, as both the runner and the page's hook do.
    Outcome Perform(const SimCommand& command);
    /// The command's word: "press", "release" or "click".
    static const char* Verb(SimCommand::Kind kind);

  private:
    /// What a finger on the named object reaches: an interface button, a 3D object, or nothing.
    struct Touch {
        Ref<Button> button;
        Ref<SceneObject> object;
    };
    struct Held {
        Ref<SceneObject> named;
        Touch touch;
    };

    /// Where a finger on the object goes down, on the reference screen; none when it is not on it.
    std::optional<Vector2> CentreOf(SceneObject& object) const;
    Touch Reach(SceneObject& object) const;
    void Down(const Touch& touch);
    void Up(const Touch& touch);

    Scene& scene;
    std::vector<Held> held;
};
