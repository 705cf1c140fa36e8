#include "engine/ui/UIInput.h"

#include <glm/geometric.hpp>

#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

namespace {
bool Touchable(const UIDrawItem& item) {
    if (item.image) return item.image->raycastTarget;
    if (item.text) return item.text->raycastTarget;
    return item.touchArea != nullptr;
}

ScrollView* ScrollViewOf(SceneObject* object) {
    for (SceneObject* o = object; o; o = o->parent())
        if (auto* s = o->GetComponent<ScrollView>(); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}

// A shown scroll view below object whose rectangle holds the point.
ScrollView* ScrollViewUnder(SceneObject& object, Vector2 point) {
    for (int i = 0; i < object.childCount(); ++i) {
        SceneObject& child = *object.GetChild(i);
        if (!child.activeInHierarchy()) continue;
        if (auto* s = child.GetComponent<ScrollView>(); s && s->isActiveAndEnabled())
            if (const UIRect* rect = child.GetComponent<UIRect>(); rect && rect->screenRect().Contains(point))
                return s;
        if (ScrollView* deeper = ScrollViewUnder(child, point)) return deeper;
    }
    return nullptr;
}
}  // namespace

Button* UIInput::ButtonOf(SceneObject* object) {
    for (SceneObject* o = object; o; o = o->parent())
        if (auto* b = o->GetComponent<Button>()) return b;
    return nullptr;
}

SceneObject* UIInput::Raycast(Vector2 point) {
    drawList.Build(scene, true);
    const auto& items = drawList.items();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!Touchable(*it)) continue;
        if (!it->screen.Contains(point)) continue;
        if (it->clip && !it->clip->Contains(point)) continue;
        return it->object;
    }
    return nullptr;
}

Button* UIInput::HitTest(Vector2 point) {
    Button* b = ButtonOf(Raycast(point));
    return b && b->IsInteractive() ? b : nullptr;
}

bool UIInput::PointerDown(Vector2 point) {
    SceneObject* hit = Raycast(point);
    pressed = nullptr;
    dragTarget = nullptr;
    dragging = false;
    down = hit != nullptr;
    if (!hit) return false;
    downPoint = lastPoint = point;
    dragTarget = ScrollViewOf(hit);
    Button* b = ButtonOf(hit);
    if (b && b->Press()) pressed = b;
    return true;
}

void UIInput::PointerMove(Vector2 point) {
    if (!down) return;
    if (dragTarget && !dragging && glm::distance(point, downPoint) > dragThreshold) dragging = true;
    if (dragging && dragTarget) dragTarget->ScrollBy(point - lastPoint);
    lastPoint = point;
}

bool UIInput::Scroll(Vector2 point, float notches) {
    // The scroll view of what the point hits, or one inside it (the wheel may be over a gap between
    // a list's cells, where the panel holding the list takes the point).
    SceneObject* hit = Raycast(point);
    ScrollView* view = ScrollViewOf(hit);
    if (!view && hit) view = ScrollViewUnder(*hit, point);
    if (!view) return false;
    // A notch away from the user shows what lies above: the content moves down, as under a finger
    // dragged down.
    view->ScrollBy(Vector2(0.0f, -notches * wheelStep));
    return true;
}

bool UIInput::PointerUp(Vector2 point) {
    if (!down) return false;
    down = false;
    const Ref<Button> b = pressed;
    pressed = nullptr;
    if (b) {
        b->Release();
        if (!dragging && b && ButtonOf(Raycast(point)) == b) b->FireClick();
    }
    dragging = false;
    dragTarget = nullptr;
    return true;
}

Button* UIInput::pressedButton() const {
    return pressed;
}
