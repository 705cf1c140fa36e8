/*
 * Works out an element's layout on demand from its anchors, pivot, sizeDelta and transform; no
 * derived value is cached. size() climbs recursively through parentSize until it meets a canvas or
 * runs out of parents, and anchorReference builds on it to convert between anchoredPosition and
 * the transform's localPosition. Setters of anchors, pivot and sizeDelta go through KeepPositions,
 * because a stored localPosition would stand for a different offset once the layout changes.
 */
#include "engine/ui/UIRect.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/ui/UICanvas.h"

// Rectangles that only share an edge count as not overlapping: spans 0..10 and 10..20 give x0 = x1
// = 10, and both sizes become 0.
Rect Rect::Intersect(const Rect& other) const {
    float x0 = std::max(x, other.x), y0 = std::max(y, other.y);
    float x1 = std::min(xMax(), other.xMax()), y1 = std::min(yMax(), other.yMax());
    if (x1 <= x0 || y1 <= y0) return Rect{x0, y0, 0.0f, 0.0f};
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

UIRect* UIRect::Create(Scene& scene, std::string name, SceneObject* parent) {
    SceneObject* object = scene.CreateObject(std::move(name), parent ? parent->transform() : nullptr);
    auto* rect = object->AddComponent<UIRect>();
    // Writes the local position that a zero offset stands for: under a parent 200 wide with pivot
    // 0, the centred anchors put it at x = 100.
    rect->SetAnchoredPosition({0.0f, 0.0f});
    return rect;
}

UIRect* UIRect::Create(Scene& scene, std::string name, UIRect* parent) {
    return Create(scene, std::move(name), parent ? parent->sceneObject() : nullptr);
}

UIRect* UIRect::parentRect() const {
    if (sceneObject()->GetComponent<UICanvas>()) return nullptr;
    for (SceneObject* p = sceneObject()->parent(); p; p = p->parent())
        if (auto* r = p->GetComponent<UIRect>()) return r;
    return nullptr;
}

UICanvas* UIRect::canvas() const {
    for (SceneObject* p = sceneObject(); p; p = p->parent())
        if (auto* c = p->GetComponent<UICanvas>()) return c;
    return nullptr;
}

Vector2 UIRect::parentSize() const {
    UIRect* parent = parentRect();
    return parent ? parent->size() : Screen::canvasSize();
}

Vector2 UIRect::size() const {
    if (const UICanvas* c = sceneObject()->GetComponent<UICanvas>()) return c->size;
    return (anchorMaxValue - anchorMinValue) * parentSize() + sizeDeltaValue;
}

Rect UIRect::rect() const {
    Vector2 s = size();
    Vector2 p = sceneObject()->GetComponent<UICanvas>() ? Vector2(0.5f) : pivotValue;
    return Rect{-p.x * s.x, -p.y * s.y, s.x, s.y};
}

Vector2 UIRect::anchorReference() const {
    UIRect* parent = parentRect();
    Vector2 size = parent ? parent->size() : Screen::canvasSize();
    // A canvas's pivot is its centre; outside any canvas the screen's origin is the reference.
    Vector2 parentPivot{0.0f};
    if (parent)
        parentPivot = parent->sceneObject()->GetComponent<UICanvas>() ? Vector2(0.5f) : parent->pivotValue;
    // The element's own pivot picks the point between its anchors. With a parent 1000 wide, parent
    // pivot 0.5, anchors 0 to 1 and pivot 0.25, the result is -500 + 250 = -250.
    Vector2 anchor = anchorMinValue + (anchorMaxValue - anchorMinValue) * pivotValue;
    return -parentPivot * size + anchor * size;
}

Vector2 UIRect::anchoredPosition() const {
    return Vector2(transform()->localPosition()) - anchorReference();
}

void UIRect::SetAnchoredPosition(Vector2 p) {
    Vector3 local = transform()->localPosition();
    Vector2 at = anchorReference() + p;
    transform()->SetLocalPosition({at.x, at.y, local.z});
}

// Every offset must be read before change() runs, since anchoredPosition depends on the values
// being changed. The order of writing back is free: anchorReference uses the parents' sizes and
// pivots, not their positions.
template <class F>
void UIRect::KeepPositions(F change) {
    std::vector<UIRect*> rects;
    sceneObject()->GetComponentsInChildren<UIRect>(rects, true);
    std::vector<Vector2> kept;
    kept.reserve(rects.size());
    for (UIRect* r : rects) kept.push_back(r->anchoredPosition());
    change();
    for (size_t i = 0; i < rects.size(); ++i) rects[i]->SetAnchoredPosition(kept[i]);
}

void UIRect::SetAnchorMin(Vector2 v) {
    if (v != anchorMinValue) KeepPositions([&] { anchorMinValue = v; });
}
void UIRect::SetAnchorMax(Vector2 v) {
    if (v != anchorMaxValue) KeepPositions([&] { anchorMaxValue = v; });
}
void UIRect::SetAnchors(Vector2 min, Vector2 max) {
    if (min == anchorMinValue && max == anchorMaxValue) return;
    KeepPositions([&] {
        anchorMinValue = min;
        anchorMaxValue = max;
    });
}
void UIRect::SetPivot(Vector2 v) {
    if (v != pivotValue) KeepPositions([&] { pivotValue = v; });
}
void UIRect::SetSizeDelta(Vector2 v) {
    if (v != sizeDeltaValue) KeepPositions([&] { sizeDeltaValue = v; });
}

// Equal anchors cancel the parent's share of the size, so sizeDelta alone is the size.
void UIRect::Place(Vector2 anchorAndPivot, Vector2 pos, Vector2 sz) {
    SetAnchors(anchorAndPivot, anchorAndPivot);
    SetPivot(anchorAndPivot);
    SetSizeDelta(sz);
    SetAnchoredPosition(pos);
}

// With left 100 and right 20 in a parent 1080 wide, the width is 960. At pivot 0.5 the offset is
// 100 - 60 = 40, which puts the left edge at 540 + 40 - 480 = 100.
void UIRect::Stretch(float left, float bottom, float right, float top) {
    SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    SetSizeDelta({-(left + right), -(bottom + top)});
    SetAnchoredPosition(Vector2(left, bottom) - pivotValue * Vector2(left + right, bottom + top));
}

// Holds for the parent's present size; with anchors apart, a later resize of the parent changes
// this size too.
void UIRect::SetSize(Vector2 s) {
    SetSizeDelta(s - (anchorMaxValue - anchorMinValue) * parentSize());
}

Vector2 UIRect::screenPivot() const {
    UICanvas* c = canvas();
    if (c && c->sceneObject() == sceneObject()) return c->center;
    if (c) return c->WorldToScreen(transform()->position());
    return Vector2(transform()->position());
}

Vector2 UIRect::screenScale() const {
    UICanvas* c = canvas();
    if (c && c->sceneObject() == sceneObject()) return Vector2(1.0f);
    Vector3 scale = transform()->lossyScale();
    if (c) {
        Vector3 cs = c->transform()->lossyScale();
        // Dividing by the canvas's scale leaves the scale relative to it; a canvas axis scaled to
        // 0 gives 0 instead of a division by zero.
        scale = Vector3(cs.x != 0.0f ? scale.x / cs.x : 0.0f, cs.y != 0.0f ? scale.y / cs.y : 0.0f, 1.0f);
    }
    return Vector2(scale);
}

float UIRect::screenRotation() const {
    UICanvas* c = canvas();
    Quaternion rot = transform()->rotation();
    if (c) rot = glm::inverse(c->transform()->rotation()) * rot;
    float z = EulerFromQuaternion(rot).z;
    // Angles above 180 become negative, so 350 is returned as -10.
    return z > 180.0f ? z - 360.0f : z;
}

Rect UIRect::screenRect() const {
    UICanvas* c = canvas();
    if (c && c->sceneObject() == sceneObject()) {
        const Vector2 lo = c->center - c->size * 0.5f;
        return Rect{lo.x, lo.y, c->size.x, c->size.y};
    }
    Vector2 at = screenPivot(), k = screenScale();
    Rect r = rect();
    Rect out{at.x + r.x * k.x, at.y + r.y * k.y, r.width * k.x, r.height * k.y};
    // A mirrored scale gives a negative extent: x 150 with width -100 is turned into x 50 with
    // width 100.
    if (out.width < 0.0f) {
        out.x += out.width;
        out.width = -out.width;
    }
    if (out.height < 0.0f) {
        out.y += out.height;
        out.height = -out.height;
    }
    return out;
}

// Starts at the parent, so an element's own clipsChildren does not limit it. No value means
// unclipped, whereas an empty rectangle means the clipping ancestors share no area.
std::optional<Rect> UIRect::clipRect() const {
    std::optional<Rect> clip;
    for (SceneObject* p = sceneObject()->parent(); p; p = p->parent()) {
        auto* r = p->GetComponent<UIRect>();
        if (!r || !r->clipsChildren) continue;
        Rect own = r->screenRect();
        clip = clip ? clip->Intersect(own) : own;
    }
    return clip;
}
