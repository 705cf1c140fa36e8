/*
 * Flattens the active canvases into one list of items with their screen rectangles, clips and
 * rotations. CollectCanvases finds and sorts the outermost canvases, then Visit walks down each
 * one, adding an object's own items before those of its children. Each step derives its placement
 * from the Frame its parent passed down, which saves climbing the parents again for every element.
 */
#include "engine/ui/UIDrawList.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UICanvas.h"

namespace {
// An inactive object ends the search on its branch, but a disabled canvas does not: an enabled one
// below it is then taken as a root.
void FindCanvases(SceneObject& object, std::vector<UICanvas*>& out) {
    if (!object.activeInHierarchy()) return;
    if (auto* canvas = object.GetComponent<UICanvas>(); canvas && canvas->isActiveAndEnabled()) {
        out.push_back(canvas);
        return;  // canvases below a canvas are part of it
    }
    for (int i = 0; i < object.childCount(); ++i) FindCanvases(*object.GetChild(i), out);
}
}  // namespace

void UIDrawList::CollectCanvases(const Scene& scene, std::vector<UICanvas*>& out) {
    out.clear();
    SceneObject* root = const_cast<Scene&>(scene).root();
    for (int i = 0; i < root->childCount(); ++i) FindCanvases(*root->GetChild(i), out);
    // The sort has to be stable, as equal orders keep the hierarchy order in which they were
    // found.
    std::stable_sort(out.begin(), out.end(),
                     [](const UICanvas* a, const UICanvas* b) { return a->sortingOrder < b->sortingOrder; });
}

void UIDrawList::Build(const Scene& scene, bool touchAreas) {
    list.clear();
    CollectCanvases(scene, canvases);
    for (UICanvas* canvas : canvases)
        Visit(*canvas->sceneObject(), canvas, Frame{}, std::nullopt, touchAreas);
}

// clip is passed by value, so narrowing it here affects the objects below this one and not its
// siblings.
void UIDrawList::Visit(SceneObject& object, const UICanvas* canvas, const Frame& parent,
                       std::optional<Rect> clip, bool touchAreas) {
    if (!object.activeInHierarchy()) return;
    const UIRect* rect = object.GetComponent<UIRect>();
    Frame frame;
    // A nested canvas takes this branch too: its frame starts afresh with the outer canvas's size.
    if (object.GetComponent<UICanvas>()) {
        // A canvas is the whole screen, centred, whatever its transform.
        frame.size = canvas->size;
        frame.pivot = Vector2(0.5f);
    } else {
        // An object without a UIRect still contributes its transform, but passes on the size and
        // pivot of the element above.
        frame.toCanvas = parent.toCanvas * object.transform()->localMatrix();
        frame.size = parent.size;
        frame.pivot = parent.pivot;
        if (rect) {
            // Anchors from 0 to 1 in a parent 800 wide with a sizeDelta of -40 give a width of
            // 760.
            frame.size = (rect->anchorMax() - rect->anchorMin()) * parent.size + rect->sizeDelta();
            frame.pivot = rect->pivot();
        }
    }
    if (rect) {
        UIDrawItem base;
        base.object = &object;
        base.rect = rect;
        base.canvas = canvas;
        base.clip = clip;
        // The same rectangle as UIRect::screenRect, from what the walk carried down.
        const glm::mat4& m = frame.toCanvas;
        base.pivot = canvas->center + Vector2(m[3]);
        // The lengths of the matrix's axis columns are the accumulated scale, whatever the
        // rotation.
        const Vector2 k{glm::length(Vector3(m[0])), glm::length(Vector3(m[1]))};
        base.rotation = glm::degrees(std::atan2(m[0][1], m[0][0]));
        const Vector2 lo = base.pivot - frame.pivot * frame.size * k;
        base.screen = Rect{lo.x, lo.y, frame.size.x * k.x, frame.size.y * k.y};
        // A sizeDelta below minus the anchored span makes the size negative. The rectangle is
        // turned round to cover the same area: x 100 with width -30 becomes x 70 with width 30.
        if (base.screen.width < 0.0f) {
            base.screen.x += base.screen.width;
            base.screen.width = -base.screen.width;
        }
        if (base.screen.height < 0.0f) {
            base.screen.y += base.screen.height;
            base.screen.height = -base.screen.height;
        }
        // Set even by a hidden image or an empty text, so a button on such an object gets no touch
        // area.
        bool graphic = false;
        for (const auto& component : object.components()) {
            if (auto* image = ComponentCast<const Image>(component.get())) {
                graphic = true;
                if (!image->isShown()) continue;
                UIDrawItem item = base;
                item.image = image;
                list.push_back(item);
            } else if (auto* text = ComponentCast<const Text>(component.get())) {
                graphic = true;
                if (!text->isShown() || text->text.empty()) continue;
                UIDrawItem item = base;
                item.text = text;
                list.push_back(item);
            }
        }
        if (touchAreas && !graphic) {
            if (auto* button = object.GetComponent<Button>(); button && button->isActiveAndEnabled()) {
                UIDrawItem item = base;
                item.touchArea = button;
                list.push_back(item);
            }
        }
        // Narrowed after this element's items were added: it clips its children, not itself, and
        // nested clips intersect.
        if (rect->clipsChildren) clip = clip ? clip->Intersect(base.screen) : base.screen;
    }
    for (int i = 0; i < object.childCount(); ++i) Visit(*object.GetChild(i), canvas, frame, clip, touchAreas);
}
