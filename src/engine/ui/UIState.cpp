/*
 * Reads an object's state from its components; the touch flags come from one function that the
 * JSON description also calls, so both report the same values.
 */
#include "engine/ui/UIState.h"

#include "engine/SceneObject.h"
#include "engine/TouchGuard.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

UITouchState TouchStateOf(const SceneObject& object) {
    UITouchState state;
    state.active = object.activeInHierarchy();
    if (const auto* button = object.GetComponent<Button>()) {
        state.hasButton = true;
        // A button that is itself interactable still reads false here while TouchGuard guards its
        // object.
        state.interactable = button->interactable() && !TouchGuard::Guards(&object);
    }
    return state;
}

nlohmann::ordered_json DescribeUI(const SceneObject& object) {
    // Built in the order of the names, as a sorted object would hold them.
    const UITouchState touch = TouchStateOf(object);
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["active"] = touch.active;
    if (const auto* image = object.GetComponent<Image>()) {
        out["enabled"] = image->enabled();
        if (image->fillMethod != Image::FillMethod::None) out["fill"] = image->fillAmount;
    }
    // Without a Button the member is left out, while a button refusing taps writes false.
    if (touch.hasButton) out["interactable"] = touch.interactable;
    if (const auto* text = object.GetComponent<Text>()) out["text"] = text->text;
    return out;
}
