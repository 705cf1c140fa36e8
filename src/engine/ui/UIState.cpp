/*
 * Reads component values into a fresh JSON object without changing the scene. A missing component
 * leaves its keys out, so a reader must test for a key first.
 */
#include "engine/ui/UIState.h"

#include "engine/SceneObject.h"
#include "engine/TouchGuard.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

nlohmann::json DescribeUI(const SceneObject& object) {
    nlohmann::json out = nlohmann::json::object();
    out["active"] = object.activeInHierarchy();
    if (const auto* text = object.GetComponent<Text>()) out["text"] = text->text;
    if (const auto* image = object.GetComponent<Image>()) {
        if (image->fillMethod != Image::FillMethod::None) out["fill"] = image->fillAmount;
        out["enabled"] = image->enabled();
    }
    // A button that TouchGuard guards is reported as false even when its own flag is true.
    if (const auto* button = object.GetComponent<Button>())
        out["interactable"] = button->interactable() && !TouchGuard::Guards(&object);
    return out;
}
