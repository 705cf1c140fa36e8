/*
 * Turns the active canvases of a scene into one flat list of items in drawing order. Build gathers
 * the canvases, sorted by sortingOrder, then Visit walks each one depth first, so a parent's items
 * come before its children's and later siblings come after earlier ones. Items point into the
 * scene instead of copying from it, so the list must be built again once objects or components go
 * away.
 */
#include "platform/UIDrawList.h"

#include <algorithm>

#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/Scene.h"
#include "platform/Text.h"
#include "platform/UICanvas.h"

namespace {
// A disabled canvas on an active object does not end the search: its children are still searched,
// and a canvas among them counts as one of its own.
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
    // Stability matters: canvases with equal sortingOrder keep their tree order. Orders 1, 0, 1
    // come out as the second, the first, the third.
    std::stable_sort(out.begin(), out.end(),
                     [](const UICanvas* a, const UICanvas* b) { return a->sortingOrder < b->sortingOrder; });
}

void UIDrawList::Build(const Scene& scene, bool touchAreas) {
    list.clear();
    CollectCanvases(scene, canvases);
    for (UICanvas* canvas : canvases) Visit(*canvas->sceneObject(), canvas, std::nullopt, touchAreas);
}

// clip is passed by value, so narrowing it here reaches the children but not the siblings.
void UIDrawList::Visit(SceneObject& object, const UICanvas* canvas, std::optional<Rect> clip,
                       bool touchAreas) {
    if (!object.activeInHierarchy()) return;
    const UIRect* rect = object.GetComponent<UIRect>();
    if (rect) {
        UIDrawItem base;
        base.object = &object;
        base.rect = rect;
        base.canvas = canvas;
        bool placed = false;
        bool graphic = false;
        // The screen placement is worked out at most once per object, and only when something is
        // emitted. An object with a shown Image and a non-empty Text gives two items sharing it,
        // in component order.
        auto place = [&] {
            if (placed) return;
            base.screen = rect->screenRect();
            base.rotation = rect->screenRotation();
            base.pivot = rect->screenPivot();
            base.clip = clip;
            placed = true;
        };
        for (const auto& component : object.components()) {
            if (auto* image = dynamic_cast<const Image*>(component.get())) {
                // Set before the visibility test, so a button whose image is hidden still counts
                // as having a graphic and gets no touch-area item.
                graphic = true;
                if (!image->isShown()) continue;
                place();
                UIDrawItem item = base;
                item.image = image;
                list.push_back(item);
            } else if (auto* text = dynamic_cast<const Text*>(component.get())) {
                graphic = true;
                if (!text->isShown() || text->text.empty()) continue;
                place();
                UIDrawItem item = base;
                item.text = text;
                list.push_back(item);
            }
        }
        if (touchAreas && !graphic) {
            if (auto* button = object.GetComponent<Button>(); button && button->isActiveAndEnabled()) {
                place();
                UIDrawItem item = base;
                item.touchArea = button;
                list.push_back(item);
            }
        }
        // Comes after the object's own items, which therefore keep the clip inherited from above.
        // Nested clips intersect: a parent spanning x 0 to 100 and a child spanning 50 to 150
        // leave 50 to 100 for the grandchildren.
        if (rect->clipsChildren) {
            Rect own = rect->screenRect();
            clip = clip ? clip->Intersect(own) : own;
        }
    }
    for (int i = 0; i < object.childCount(); ++i) Visit(*object.GetChild(i), canvas, clip, touchAreas);
}
