#include "app/SimInput.h"

#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "ports/AdNetworkPort.h"
#include "ports/Services.h"

namespace SimInput {

namespace {
// The button a finger on this object reaches (its own Button), or null for a 3D object.
Button* ButtonOf(SceneObject& object) {
    return object.GetComponent<Button>();
}

// A full-screen ad covers the game: a finger that goes down reaches nothing behind it.
bool AdCoversTheScreen() {
    const LocalAdNetwork* ads = InstalledLocalServices().ads;
    return ads && ads->screen().visible;
}
}  // namespace

void Press(Scene& scene, SceneObject& object) {
    if (AdCoversTheScreen()) return;
    if (Button* button = ButtonOf(object)) {
        button->Press();
        return;
    }
    scene.FingerDown(&object);
}

void Release(Scene& scene, SceneObject& object) {
    if (Button* button = ButtonOf(object)) {
        button->Release();
        return;
    }
    scene.FingerUp(&object);
}

void Click(Scene& scene, SceneObject& object) {
    if (AdCoversTheScreen()) return;
    if (Button* button = ButtonOf(object)) {
        button->Click();
        return;
    }
    // The scene checks again before delivering the lift, so a press that hid the object ends there.
    scene.FingerDown(&object);
    scene.FingerUp(&object);
}

}  // namespace SimInput
