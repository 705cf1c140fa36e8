#include "engine/ui/UIState.h"

#include "engine/SceneObject.h"
#include "engine/TouchGuard.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

nlohmann::ordered_json DescribeUI(const SceneObject& object) {
    // Built in the order of the names, as a sorted object would hold them.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["active"] = object.activeInHierarchy();
    if (const auto* image = object.GetComponent<Image>()) {
        out["enabled"] = image->enabled();
        if (image->fillMethod != Image::FillMethod::None) out["fill"] = image->fillAmount;
    }
    if (const auto* button = object.GetComponent<Button>())
        out["interactable"] = button->interactable() && !TouchGuard::Guards(&object);
    if (const auto* text = object.GetComponent<Text>()) out["text"] = text->text;
    return out;
}
