#pragma once
// A UI image: a sprite (or a plain colour when it has none) drawn over its element's rectangle,
// optionally with rounded corners and filled only in part (progress bars, unlock icons).
// The image shows while the component is enabled (Component::SetEnabled) and its object active.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Texture.h"

class Image : public ComponentBase<Image> {
  public:
    enum class FillMethod { None, Horizontal, Vertical, Radial };

    TexturePtr sprite;
    Color color{1.0f};
    /// How much of the image shows, 0 to 1 (clamped when drawn); only with a fill method.
    float fillAmount = 1.0f;
    FillMethod fillMethod = FillMethod::None;
    /// Where the fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    /// Radial: 0 bottom, 1 right, 2 top, 3 left (the fill sweeps from there around the centre).
    int fillOrigin = 0;
    bool fillClockwise = true;
    /// Radius of the rounded corners in reference pixels (0: square corners).
    float cornerRadius = 0.0f;
    /// Keep the sprite's aspect ratio inside the rectangle.
    bool preserveAspect = false;
    /// Touches stop at this image (and reach the button on it or above it).
    bool raycastTarget = true;

    /// Multiplies the colour when drawn. Set by a Button on its target graphic (pressed, not
    /// interactable), so that game code keeps its own colour.
    Color tint{1.0f};

    /// The colour that is drawn.
    Color drawColor() const { return color * tint; }
    /// fillAmount clamped to 0..1; 1 without a fill method.
    float drawnFill() const;
    /// Enabled and on an object active in the scene.
    bool isShown() const { return isActiveAndEnabled(); }
};
