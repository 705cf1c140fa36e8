#pragma once
// Keeps a panel's card wholly in sight on every screen: inside its parent's rectangle (the canvas,
// clear of the safe-area insets), clear of the strip the overlay holds along an edge (a banner) and
// of the elements it is told to keep above or below. Where the card would stick out it is moved
// in; where it does not fit it is shrunk about its pivot, never enlarged. A card that fits where
// it was laid out stays there. Fits when enabled and in every frame in which something it depends
// on moved (the screen, the strip, the elements it keeps clear of); their positions are read as
// they are when it runs, so an element it keeps clear of is fitted first (built earlier).
#include <optional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/ui/UIRect.h"

class FitInScreen : public ComponentBase<FitInScreen> {
  public:
    /// Space left between the card and the screen's edges or the strip, in reference units.
    float margin = 8.0f;
    /// While shown, the card stays wholly above this element's top edge, `gap` away, and wholly
    /// below keepBelow's bottom edge.
    Ref<UIRect> keepAbove;
    Ref<UIRect> keepBelow;
    float gap = 8.0f;

    /// Fits the card now.
    void Fit();
    /// The scale the last fit gave (1 when it fitted as laid out).
    float fittedScale() const { return scale; }

    void OnEnable() override;
    void Update() override;

  private:
    /// What a fit depends on: the same inputs give the same fit.
    struct Inputs {
        int screen = -1;
        std::optional<Rect> strip;
        std::optional<Rect> above, below;
        bool operator==(const Inputs&) const = default;
    };
    Inputs Read() const;

    bool homeKnown = false;
    Vector2 home{0.0f};
    float scale = 1.0f;
    Inputs fitted;
};
