#pragma once
// A scrolled list: `content` moves inside `viewport` (which clips it). The normalised position is
// 0..1 per axis: x 0 = content's left edge at the viewport's left, 1 = right edges together;
// y 0 = bottom edges together, 1 = top edges together (scrolled to the top). An axis on which the
// content is not larger than the viewport does not scroll.
#include "engine/Component.h"
#include "engine/Math.h"

class UIRect;

class ScrollView : public ComponentBase<ScrollView> {
  public:
    /// Defaults to the element of this object.
    UIRect* viewport = nullptr;
    UIRect* content = nullptr;
    bool vertical = true;
    bool horizontal = false;
    /// Optional: the handle of a vertical scroll indicator, a child of its track. It spans the
    /// track's share that the viewport shows of the content, at the scroll position.
    UIRect* verticalHandle = nullptr;

    Vector2 normalizedPosition() const;
    /// Moves the content at once; each scrolling axis is clamped to 0..1.
    void SetNormalizedPosition(Vector2 position);
    void SetVerticalNormalizedPosition(float y);
    void SetHorizontalNormalizedPosition(float x);

    /// A drag: the content follows the finger by this many reference pixels, within its ends.
    void ScrollBy(Vector2 screenDelta);

    /// Scrolls at once so that child (an element inside the content) is centred in the viewport,
    /// as far as the content's ends allow.
    void CenterOnChild(UIRect* child);

    void Awake() override;
    void Update() override;
    void RemapReferences(const CloneMap& map) override;

  private:
    UIRect* Viewport() const;
    void MoveContent(Vector2 screenDelta);
    void LayoutContent();
};
