/*
 * Scrolls by converting between screen rectangles and a normalised position. ScrollBy and
 * CenterOnChild work out a wanted position and pass it to SetNormalizedPosition, which clamps it
 * and turns it into a screen offset for MoveContent. Those two lay out the content first, because
 * its size decides how far it can scroll. The handle is refreshed from the same position in
 * Update.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

#include "engine/SceneObject.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/UIRect.h"

void ScrollView::Awake() {
    if (UIRect* vp = Viewport()) vp->clipsChildren = true;
}

void ScrollView::RemapReferences(const CloneMap& map) {
    viewport = map.Remap(viewport);
    content = map.Remap(content);
    verticalHandle = map.Remap(verticalHandle);
}

void ScrollView::Update() {
    UIRect* vp = Viewport();
    if (!verticalHandle || !vp || !content) return;
    const float shown = vp->screenRect().height, whole = content->screenRect().height;
    // A viewport of 400 over content of 1000 gives a share of 0.4; at the top (y = 1) the handle
    // spans 0.6 to 1. Content that fits fills the track.
    const float share = whole > shown ? shown / whole : 1.0f;
    const float from = (1.0f - share) * normalizedPosition().y;
    verticalHandle->SetAnchors({0.0f, from}, {1.0f, from + share});
}

UIRect* ScrollView::Viewport() const {
    // Can still be null when this object has no UIRect, so callers test the result.
    return viewport ? viewport : sceneObject()->GetComponent<UIRect>();
}

void ScrollView::LayoutContent() {
    if (!content) return;
    if (auto* grid = content->sceneObject()->GetComponent<GridLayout>()) grid->LayoutChildren();
}

Vector2 ScrollView::normalizedPosition() const {
    UIRect* vp = Viewport();
    if (!vp || !content) return {0.0f, 0.0f};
    Rect v = vp->screenRect(), c = content->screenRect();
    // The length that does not fit is the scroll range. With v.y = 0, c.y = -600 and 600 hidden, y
    // is 1, the top. An axis with nothing hidden stays 0, which also avoids dividing by zero.
    Vector2 hidden = c.size() - v.size();
    Vector2 n{0.0f};
    if (hidden.x > 0.0f) n.x = (v.x - c.x) / hidden.x;
    if (hidden.y > 0.0f) n.y = (v.y - c.y) / hidden.y;
    return n;
}

void ScrollView::MoveContent(Vector2 screenDelta) {
    if (!content) return;
    Vector2 scale{1.0f};
    if (UIRect* parent = content->parentRect()) scale = parent->screenScale();
    // Anchored positions are in the parent's units: at scale 2, a screen delta of 10 moves the
    // content by 5. An axis of zero scale does not move.
    Vector2 local{scale.x != 0.0f ? screenDelta.x / scale.x : 0.0f,
                  scale.y != 0.0f ? screenDelta.y / scale.y : 0.0f};
    content->SetAnchoredPosition(content->anchoredPosition() + local);
}

void ScrollView::SetNormalizedPosition(Vector2 position) {
    UIRect* vp = Viewport();
    if (!vp || !content) return;
    Rect v = vp->screenRect(), c = content->screenRect();
    Vector2 hidden = c.size() - v.size();
    Vector2 delta{0.0f};
    // Inverts normalizedPosition: the wanted edge minus the present one. With v.y = 0, c.y = -600
    // and 600 hidden, y = 0.5 wants the edge at -300, a delta of 300.
    if (horizontal && hidden.x > 0.0f) delta.x = (v.x - std::clamp(position.x, 0.0f, 1.0f) * hidden.x) - c.x;
    if (vertical && hidden.y > 0.0f) delta.y = (v.y - std::clamp(position.y, 0.0f, 1.0f) * hidden.y) - c.y;
    MoveContent(delta);
}

void ScrollView::SetVerticalNormalizedPosition(float y) {
    SetNormalizedPosition({normalizedPosition().x, y});
}

void ScrollView::SetHorizontalNormalizedPosition(float x) {
    SetNormalizedPosition({x, normalizedPosition().y});
}

void ScrollView::ScrollBy(Vector2 screenDelta) {
    UIRect* vp = Viewport();
    if (!vp || !content) return;
    // The content's height follows its cells; measure it as laid out now.
    LayoutContent();
    Rect v = vp->screenRect(), c = content->screenRect();
    Vector2 hidden = c.size() - v.size();
    Vector2 n = normalizedPosition();
    // Minus, because the content's edge moves against the normalised value: 60 up with 600 hidden
    // lowers y by 0.1.
    if (hidden.x > 0.0f) n.x -= screenDelta.x / hidden.x;
    if (hidden.y > 0.0f) n.y -= screenDelta.y / hidden.y;
    SetNormalizedPosition(n);
}

void ScrollView::CenterOnChild(UIRect* child) {
    UIRect* vp = Viewport();
    if (!vp || !content || !child) return;
    LayoutContent();
    Rect v = vp->screenRect(), c = content->screenRect();
    // Measured after the layout, which may have moved the child.
    Vector2 shift = v.center() - child->screenRect().center();
    Vector2 hidden = c.size() - v.size();
    Vector2 n = normalizedPosition();
    // The content's left/bottom edge after the shift, as a normalised position.
    if (hidden.x > 0.0f) n.x = (v.x - (c.x + shift.x)) / hidden.x;
    if (hidden.y > 0.0f) n.y = (v.y - (c.y + shift.y)) / hidden.y;
    SetNormalizedPosition(n);
}
