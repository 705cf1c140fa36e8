#include "app/SimInput.h"

#include <algorithm>
#include <cassert>

#include "app/SimDump.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/PortraitView.h"
#include "engine/Scene.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/FingerInput.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIRect.h"
#include "ports/AdNetworkPort.h"
#include "ports/LocalAdNetwork.h"
#include "ports/Services.h"

namespace {
// A full-screen ad covers the game: a finger that goes down reaches nothing behind it.
bool AdCoversTheScreen() {
    const LocalAdNetwork* ads = InstalledLocalServices().ads;
    return ads && ads->screen().visible;
}
}  // namespace

std::optional<Vector2> SimInput::CentreOf(SceneObject& object) const {
    if (const UIRect* rect = object.GetComponent<UIRect>()) return rect->screenRect().center();
    const BoxCollider* box = object.GetComponent<BoxCollider>();
    const Camera* camera = scene.FindObjectOfType<Camera>();
    if (!box || !camera) return std::nullopt;
    const Vector3 seen = camera->WorldToScreenPoint(object.transform()->TransformPoint(box->center));
    if (seen.z <= 0.0f) return std::nullopt;  // behind the camera
    return Vector2(seen.x, seen.y);
}

SimInput::Touch SimInput::Reach(SceneObject& object) const {
    if (!object.activeInHierarchy()) return {};
    const std::optional<Vector2> centre = CentreOf(object);
    if (!centre) return {object.GetComponent<Button>(), &object};
    // Off the screen (a row scrolled out of its list, a ball outside the view) a finger reaches
    // nothing; on it, the interface comes first, then the nearest collider under the finger.
    if (!PortraitView::OnScreen(*centre)) return {};
    UIInput ui(scene);
    if (SceneObject* top = ui.Raycast(*centre)) return {UIInput::ButtonOf(top), nullptr};
    return {nullptr, FingerInput::Raycast(scene, *centre)};
}

void SimInput::Down(const Touch& touch) {
    if (touch.button)
        touch.button->Press();
    else if (touch.object)
        scene.FingerDown(touch.object);
}

void SimInput::Up(const Touch& touch) {
    if (touch.button)
        touch.button->Release();
    else if (touch.object)
        scene.FingerUp(touch.object);
}

void SimInput::Press(SceneObject& object) {
    if (AdCoversTheScreen()) return;
    const Touch touch = Reach(object);
    held.erase(std::remove_if(held.begin(), held.end(), [&](const Held& h) { return h.named.Is(&object); }),
               held.end());
    held.push_back({&object, touch});
    Down(touch);
}

void SimInput::Release(SceneObject& object) {
    auto it = std::find_if(held.begin(), held.end(), [&](const Held& h) { return h.named.Is(&object); });
    if (it == held.end()) {
        // Nothing was pressed under that name: the lift goes to the object itself, which ignores
        // a lift it was not pressed for.
        Up({object.GetComponent<Button>(), &object});
        return;
    }
    const Touch touch = it->touch;
    held.erase(it);
    Up(touch);
}

void SimInput::Click(SceneObject& object) {
    if (AdCoversTheScreen()) return;
    const Touch touch = Reach(object);
    if (touch.button) {
        touch.button->Click();
        return;
    }
    // The scene checks again before delivering the lift, so a press that hid the object ends there.
    if (touch.object) {
        scene.FingerDown(touch.object);
        scene.FingerUp(touch.object);
    }
}

SimInput::Outcome SimInput::Perform(const SimCommand& command) {
    using Kind = SimCommand::Kind;
    if (command.kind == Kind::Ads || command.kind == Kind::Ad) {
        LocalAdNetwork* network = InstalledLocalServices().ads;
        if (!network) return Outcome::NotOfflineNetwork;
        if (command.kind == Kind::Ads) {
            if (command.adKind == SimCommand::AdKind::Rewarded)
                network->SetRewardedFill(command.on);
            else
                network->SetInterstitialFill(command.on);
            return Outcome::Done;
        }
        const bool shown =
            command.adAction == SimCommand::AdAction::Watch ? network->Watch() : network->Close();
        return shown ? Outcome::Done : Outcome::NoAdShown;
    }
    assert(command.kind == Kind::Press || command.kind == Kind::Release || command.kind == Kind::Click);
    SceneObject* object = SimDump::FindNamed(scene, command.name);
    if (!object) return Outcome::NoObject;
    if (command.kind == Kind::Press)
        Press(*object);
    else if (command.kind == Kind::Release)
        Release(*object);
    else
        Click(*object);
    return Outcome::Done;
}

const char* SimInput::Verb(SimCommand::Kind kind) {
    return kind == SimCommand::Kind::Press     ? "press"
           : kind == SimCommand::Kind::Release ? "release"
                                               : "click";
}
