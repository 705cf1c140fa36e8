#pragma once
// A layer over the whole interface that lives outside the scene and belongs to a service (the
// offline ad network's full-screen ad and banner). The renderer draws it after every canvas and
// the finger reaches it before them. While it covers the screen nothing beneath it is drawn or
// touched; a strip it keeps along an edge is left out of the scene's drawing.
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/UIRect.h"

/// One thing the overlay shows: a flat rectangle (no label), or a line of text placed in rect.
struct UIOverlayShape {
    Rect rect;
    Color color{1.0f};
    float radius = 0.0f;  ///< rounded corners of a flat rectangle
    std::string label;    ///< non-empty: a text of fontSize units, aligned in rect
    float fontSize = 0.0f;
    bool bold = false;
    Vector2 alignment{0.5f, 0.5f};
};

class UIOverlay {
  public:
    virtual ~UIOverlay() = default;
    /// It covers the whole screen: the scene and the canvases are neither drawn nor touched.
    virtual bool CoversScreen() const = 0;
    /// The strip it holds along an edge while it does not cover the screen, if any.
    virtual std::optional<Rect> Strip() const = 0;
    /// Appends what it shows now to out, in drawing order.
    virtual void Draw(std::vector<UIOverlayShape>& out) const = 0;
    /// A finger went down at point (reference screen) while it covers the screen.
    virtual void Press(const Vector2& point) = 0;
};

/// The overlay in use, or null when there is none.
UIOverlay* CurrentUIOverlay();
void SetUIOverlay(UIOverlay* overlay);
