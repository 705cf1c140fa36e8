#pragma once
// Layout of one interface element inside its parent's rectangle, in the portrait reference screen
// (Screen.h: 1080 x 1920, y up from the bottom-left).
//
// The element's rectangle follows from its parent's (the nearest ancestor with a UIRect; a canvas is
// the whole screen):
//   size          = (anchorMax - anchorMin) * parentSize + sizeDelta
//   anchor point  = parent's bottom-left + lerp(anchorMin, anchorMax, pivot) * parentSize
//   pivot         = anchor point + anchoredPosition
// and the rectangle lies around the pivot: pivot (0, 0) is its bottom-left corner, (1, 1) the top-right.
//
// The element's Transform holds its place: localPosition is the pivot relative to the parent's
// pivot, in the parent's units. So tweens that move or scale a UI object's transform move or scale
// what is drawn, and under a canvas a transform's world position is its reference-screen position
// (Transform::SetPosition(screenPoint) puts an element's pivot there). anchoredPosition is read from
// and written to the transform. Changing anchors, pivot or sizeDelta keeps the anchoredPosition of the
// element and of every element below it, so parents may be resized after their children are placed.
// A copy (Scene::Instantiate) keeps its local position; set anchoredPosition again when the new
// parent differs in size from the template's.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

class Scene;
class SceneObject;
class UICanvas;

/// An axis-aligned rectangle: x, y is the bottom-left corner.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Edges included.
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    /// The common part; an empty rectangle (width or height 0) when they do not overlap.
    Rect Intersect(const Rect& other) const;
    bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

class UIRect : public ComponentBase<UIRect> {
  public:
    /// A new active object with a UIRect at the end of parent's children (centred, 100 x 100).
    static UIRect* Create(Scene& scene, std::string name, SceneObject* parent);
    static UIRect* Create(Scene& scene, std::string name, UIRect* parent);

    const Vector2& anchorMin() const { return anchorMinValue; }
    const Vector2& anchorMax() const { return anchorMaxValue; }
    const Vector2& pivot() const { return pivotValue; }
    const Vector2& sizeDelta() const { return sizeDeltaValue; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetSizeDelta(Vector2 v);

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);

    // Shorthands for the scene builders -------------------------------------------------------------
    /// Anchors and pivot at one point of the parent (0..1 each), size w x h, pivot offset by pos.
    void Place(Vector2 anchorAndPivot, Vector2 pos, Vector2 size);
    /// Fills the parent, inset by the given margins (left, bottom, right, top).
    void Stretch(float left = 0.0f, float bottom = 0.0f, float right = 0.0f, float top = 0.0f);
    /// Sets sizeDelta so that the rectangle has this size (whatever the anchors).
    void SetSize(Vector2 size);

    /// Size in own units (before the transform's scale).
    Vector2 size() const;
    /// The rectangle in own units, relative to the pivot.
    Rect rect() const;
    /// The rectangle on the reference screen, through every parent, with the transforms' scales.
    /// Rotation is not applied (see screenRotation).
    Rect screenRect() const;
    /// The pivot's reference-screen position.
    Vector2 screenPivot() const;
    /// Rotation about the screen's normal, in degrees, relative to the canvas (for drawing).
    float screenRotation() const;
    /// Scale from own units to reference-screen pixels (x and y).
    Vector2 screenScale() const;

    /// Children of this element are only drawn and touched inside its rectangle (a scroll viewport).
    bool clipsChildren = false;
    /// The part of the screen this element may show in: the common part of the rectangles of every
    /// clipping ancestor; nothing when no ancestor clips.
    std::optional<Rect> clipRect() const;

    /// The nearest ancestor's UIRect; nullptr for a canvas or an element outside any.
    UIRect* parentRect() const;
    /// The canvas this element is drawn on (its own object's or the nearest ancestor's).
    UICanvas* canvas() const;

  private:
    Vector2 parentSize() const;
    /// The anchor point relative to the parent's pivot, in the parent's units.
    Vector2 anchorReference() const;
    template <class F>
    void KeepPositions(F change);

    Vector2 anchorMinValue{0.5f, 0.5f};
    Vector2 anchorMaxValue{0.5f, 0.5f};
    Vector2 pivotValue{0.5f, 0.5f};
    Vector2 sizeDeltaValue{100.0f, 100.0f};
};
