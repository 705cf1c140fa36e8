#include "app/BackAction.h"

#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "ports/LocalAdNetwork.h"
#include "ports/Services.h"

namespace {

Button* ButtonNamed(Scene& scene, const char* name) {
    SceneObject* object = scene.Find(name);
    return object ? object->GetComponent<Button>() : nullptr;
}

}  // namespace

void BackAction(Scene& scene) {
    const LocalAdNetwork* ads = InstalledLocalServices().ads;
    if (ads && ads->screen().visible) return;
    // Topmost first: the settings can lie over another panel, the news over the challenge panel.
    for (const char* close :
         {"settingsCloseButton", "newPanelCloseButton", "shopCloseButton", "challengeCloseButton"}) {
        Button* button = ButtonNamed(scene, close);
        if (!button || !button->sceneObject()->activeInHierarchy()) continue;
        // Its panel is open: the back action is about that panel, even while it takes no tap yet.
        if (button->IsInteractive()) button->Click();
        return;
    }
    Button* settings = ButtonNamed(scene, "settingsButton");
    if (settings && settings->IsInteractive()) settings->Click();
}
